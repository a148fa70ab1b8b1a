#pragma once
// The console's real-time clock as the disc library reads it: each field in
// binary-coded decimal. With the real clock source it is the host's local
// time; with the virtual one a fixed time (the 1st, 12:00:00), so runs
// replay alike.

#include <cstdint>

struct sceCdCLOCK {
    std::uint8_t second;
    std::uint8_t minute;
    std::uint8_t hour;
    std::uint8_t day;
    std::uint8_t month;
    std::uint8_t year;  // years since 2000
};

// 1 when the clock was read.
int sceCdReadClock(sceCdCLOCK* clock);
