#pragma once
// The multiplayer program's own level-object classes, registered by its
// main before the game starts: false when one cannot be registered with
// the room it needs (a broken build).

bool RegisterMatchLevelObjectClasses();
