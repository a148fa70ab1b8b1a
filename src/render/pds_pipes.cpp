/*
 * Holds one table of pipe rows and hands it to the pipeline-delivery plug-in in two passes, split
 * by each row's "after" mark. Both public functions run the same loop, which turns a row into a
 * descriptor and registers it in table order.
 */
#include "render/pds_pipes.h"

#include "platform/rw/rp_pds.h"

namespace {

// Where a parent has its own row, that row comes earlier, as 4097 does before 4098 and 4099; keep
// this order when adding rows. The template may differ from the pipe id: pipe 4097 uses template
// 1.
constexpr PdsPipeRow kRows[kPdsPipeRowCount] = {
    {false, 4097, 0, 1, 1},
    {false, 4098, 4097, 2, 2},
    {false, 4099, 4097, 2, 3},
    {false, 4, 0, 1, 4},
    {false, 5, 0, 1, 5},
    {false, 6, 4, 2, 6},
    {false, 7, 5, 2, 7},
    {true, 0x52005, 0, 2, 0x52005},
    {true, 0x52006, 0, 2, 0x52006},
    {true, 0x5200a, 0, 1, 0x5200a},
    {true, 3, 0, 2, 3},
    {true, 0x50001, 0, 2, 0x50001},
    {true, 0x5000b, 0, 2, 0x5000b},
    {true, 0x5003e, 0, 1, 0x5003e},
    {true, 0x5002f, 0, 1, 0x5002f},
    {true, 0x50004, 0, 1, 0x50004},
    {true, 0x50047, 0, 1, 0x50047},
    {true, 0x50038, 0, 1, 0x50038},
    {true, 2, 0, 2, 2},
    {true, 1, 0, 1, 1},
    {true, 0x10002, 0, 2, 0x10002},
    {true, 0x10001, 0, 1, 0x10001},
    {true, 0x10028, 0, 1, 0x10028},
    {true, 0x10026, 0, 1, 0x10026},
    {true, 0x50016, 0, 2, 0x50016},
    {true, 0x50015, 0, 1, 0x50015},
    {true, 0x1100d, 0x1100b, 2, 2},
    {true, 0x11013, 0x11011, 2, 2},
    {true, 0x11002, 0x11001, 2, 0x5000b},
    {true, 0x1001d, 0, 1, 0x1001d},
    {true, 0x1001e, 0x1001d, 2, 0x1001e},
    {true, 0x1001b, 0, 1, 0x1001b},
    {true, 0x1001c, 0x1001b, 2, 0x1001c},
    {true, 0x10019, 0, 1, 0x10019},
    {true, 0x1001a, 0x10019, 2, 0x1001a},
};

bool RegisterRows(bool after) {
    bool ok = true;
    for (const PdsPipeRow& row : kRows) {
        if (row.after != after) continue;
        const RpPDSPipeDescriptor descriptor{RpPDSGetTemplate(row.templateId), row.parentId, row.pipeId, row.kind, 0};
        // The call stands left of the && so that an earlier failure cannot short-circuit it.
        ok = RpPDSRegisterPipe(&descriptor) && ok;
    }
    return ok;
}

}  // namespace

const PdsPipeRow* PdsPipeRows() { return kRows; }

bool RegisterPdsPipesBefore() { return RegisterRows(false); }
bool RegisterPdsPipesAfter() { return RegisterRows(true); }
