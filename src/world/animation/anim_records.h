#pragma once
// The database record types of the animation code: the animation bank (15),
// the performance map (16), the hit and death map (18), the scene map (24)
// and the transition map (41).

// Gives the database their makers; at start-up, before its pools exist.
bool AnimRegisterGodRecords();
