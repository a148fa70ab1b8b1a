#pragma once
// The database record types of the models and their definitions that the
// world holds: models (3), character (4) and player weapon (5) definitions,
// DFF clumps (6), texture dictionaries (7), vehicle definitions (39) and
// model records (58).

// Gives the database their makers; at start-up, before its pools exist.
bool ModelRegisterGodRecords();
