#pragma once
// The level-object classes this program knows, made known to the behaviour
// class registry by one call at start-up (the game's hooks make it) rather
// than by static initialisers, so that nothing depends on how the area is
// linked.

// Registers every class; false when one could not be registered with the
// room it needs (a broken build: the caller stops).
bool RegisterLevelObjectClasses();
