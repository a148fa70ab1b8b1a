#pragma once
// The memory-card text map SHELL\FEND\INSTANCE\SKY\MC.CSV of the demo disc:
// a header row and one row for each of the 75 "$MC" tags, in five
// languages (our own words).

#include <string>

std::string McCsvText();
int McCsvRowCount();
