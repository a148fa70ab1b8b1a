#pragma once
// The AI's perception as the game wires it: hearing follows the sound
// layer's voices (whether a long sound's voice still plays, and where it
// is), vision aims at a soldier's peek point while it sits in cover, and
// the line of fire runs the soldier's own shooting-path test and reads its
// grenades.

void InstallPerceptionWiring();
