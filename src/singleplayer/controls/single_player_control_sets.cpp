/*
 * Fills the campaign's five control sets from one table of short binding strings. For each set it
 * walks the records up to the end marker, empties each one, then replays the string found by the
 * record's pad control and the set's number. Emptying first matters because a string may only add
 * inputs.
 */
#include "singleplayer/controls/single_player_control_sets.h"

#include "input/control_set.h"
#include "input/controller_input.h"

#include <cstdlib>

namespace SinglePlayer {

namespace {

constexpr float kDeadZone = 0.16f;
// Bound as an input, these stand for none.
constexpr int kNoInput = 255;

// By pad control (rows) for each set (columns): "=n" makes input n the
// control's only one, "+n" adds it.
constexpr const char* kBindings[kPadControlCount][kControlSetCount] = {
    {"=11", "=11", "=11", "=11", "=11"},
    {"=17 +37", "=17 +37", "=17 +37", "=17 +37", "=17 +37"},
    {"=24 +9 +4", "=24 +36", "=24 +9 +4", "=24 +9 +4", "=24 +9 +4"},
    {"=23 +15", "=23 +15", "=23 +15", "=23 +13", "=23 +10"},
    {"=7 +25", "=14 +29 +25", "=7 +25", "+14 +25", "=15 +25"},
    {"=10", "=13 +30", "=10", "=10", "=36"},
    {"=19 +36", "=19 +9 +4", "=19 +36", "=19", "=19"},
    {"=20", "=20 +10", "=20", "=36 +20", "=20"},
    {"=21 +14 +29", "=21", "=21 +14", "=21 +18", "=21 +14 +29"},
    {"=22 +13 +30", "=22 +7", "=22 +13", "=22", "=22 +13 +30"},
    {"=6", "=3", "=6", "=12 +38 +29", "=6"},
    {"=16", "=12 +38", "=16 +29", "=6", "=7"},
    {"=255", "=18", "=255", "=7", "=18"},
    {"=3", "=6", "=3", "=16 +30", "=3"},
    {"=12 +38", "=16", "=12 +30 +38", "=3", "=12 +38"},
    {"=18", "=-1", "=18", "=15", "=16"},
    {"=2", "=1", "=1", "=2", "=2"},
    {"=0", "=5", "=0", "=0", "=0"},
    {"=1", "=2", "=2", "=1", "=1"},
    {"=5", "=0", "=5", "=5", "=5"},
};

void Clear(BindingRecord& record) {
    record.count = 0;
    for (std::int32_t& input : record.inputs) input = -1;
}

// Runs the operations from left to right: "=24 +9 +4" first makes 24 the only input, then adds 9
// and 4. An "=" after a "+" would drop what came before it.
void Bind(BindingRecord& record, const char* ops) {
    for (const char* p = ops; *p;) {
        const char op = *p++;
        char* end = nullptr;
        long input = std::strtol(p, &end, 10);
        p = end;
        while (*p == ' ') ++p;
        // Both 255 and a written -1 reach the record as -1, the value that Clear puts in empty
        // places.
        if (input == kNoInput) input = -1;
        ControlSetAddInput(&record, static_cast<int>(input), op == '=');
    }
}

}  // namespace

void BuildControlSets(ControllerInput& input) {
    input.SetDeadZone(kDeadZone);
    for (int s = 0; s < kControlSetCount; ++s) {
        ControlSet* set = GetControlSet(s);
        for (BindingRecord* r = set->records; r->button != kBindingEnd; ++r) {
            Clear(*r);
            // A record whose button lies beyond the table's rows has no string and stays cleared.
            if (r->button < kPadControlCount) Bind(*r, kBindings[r->button][s]);
        }
    }
}

}  // namespace SinglePlayer
