#pragma once
// How the shards of one test program share its tests: by the tests' measured
// times, the longest first, each to the shard with the least time so far.

#include <istream>
#include <map>
#include <string>
#include <vector>

// Seconds by full test name ("Suite.Name", as GoogleTest prints it).
using TestTimes = std::map<std::string, double>;

// Lines "Suite.Name seconds"; blank lines and lines from '#' are skipped.
// False, with the line's number and fault in error, for a malformed line.
bool ReadTestTimes(std::istream& in, TestTimes& times, std::string& error);

// The shard (0 to shards-1) of each name. A name without a time counts as
// the median of the known ones (1 s when none is known). The same names and
// times always deal alike.
std::vector<int> DealTests(const std::vector<std::string>& names, const TestTimes& times, int shards);
