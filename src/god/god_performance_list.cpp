/*
 * Counts a load step done, then requests one performance definition per listed id.
 */
#include "god/god_performance_list.h"

#include "god/god_database.h"

namespace {

constexpr int kPerformanceDefinition = 13;

}  // namespace

int GodPerformanceList::Read(GodStream& stream, const GodRecordHeader&) {
    // Done before any read, so an empty or short body still counts its step.
    --PendingLoadSteps;
    std::uint32_t count = 0;
    if (!stream.ReadU32(&count)) return 1;
    GodID definition;
    for (std::uint32_t i = 0; i < count && stream.ReadId(&definition); ++i) {
        GodAssetRequest(definition, kPerformanceDefinition, nullptr, nullptr, nullptr);
    }
    return 1;
}
