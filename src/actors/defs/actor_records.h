#pragma once
// The database record types whose data the actors' tables take: pickup
// assets (43) and mounted-weapon kind assets (47).

// Gives the database their makers; at start-up, before its pools exist.
bool ActorsRegisterGodRecords();
