/*
 * Starts from fixed calendar fields, lets the host's local time replace them in real mode, then
 * packs each field as binary-coded decimal.
 */
#include "platform/iop/cd_clock.h"

#include "platform/kernel/clock_source.h"

#include <ctime>

namespace {

// Tens go in the high nibble, units in the low: 45 becomes 0x45. The value must be 0 to 99.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10)); }

}  // namespace

int sceCdReadClock(sceCdCLOCK* clock) {
    if (!clock) return 0;
    std::tm t{};
    t.tm_mday = 1;
    t.tm_mon = 0;
    t.tm_year = 100;
    t.tm_hour = 12;
    if (ClockSourceMode() == ClockMode::Real) {
        std::time_t now = std::time(nullptr);
        localtime_r(&now, &t);
    }
    clock->second = Bcd(t.tm_sec);
    clock->minute = Bcd(t.tm_min);
    clock->hour = Bcd(t.tm_hour);
    clock->day = Bcd(t.tm_mday);
    clock->month = Bcd(t.tm_mon + 1);
    clock->year = Bcd(t.tm_year % 100);
    return 1;
}
