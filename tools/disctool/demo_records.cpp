#include "disctool/demo_records.h"

#include <cstdint>

namespace demorecords {

CmdGodId Id(const std::string& key) {
    const GodID id = GodKey(key);
    return CmdGodId{id.first, id.second};
}

void DatabaseRecord(CommandStreamWriter& w, GodRecordTree tree) {
    tree.kind = 8;
    GodBytes bytes;
    GodWriteRecord(tree, bytes);
    w.ChunkWithSize(1817, 28 + static_cast<std::uint32_t>(tree.body.size()), bytes);
}

}  // namespace demorecords
