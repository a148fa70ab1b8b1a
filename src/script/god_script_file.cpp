/*
 * Loads a script file record into one block, relocates it and registers it by record type.
 * GodScriptFileBindTrigger later passes the id to a trigger, so it has to run after Read has set
 * fileId.
 */
#include "script/god_script_file.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "god/god_asset_factory.h"
#include "levelobjects/trigger.h"
#include "script/script_blobs.h"

namespace {

constexpr std::size_t kIdOffset = 4;

}  // namespace

// Answers 1 on every path; a failure shows in the log, not in the result.
int GodScriptFile::Read(GodStream& stream, const GodRecordHeader& header) {
    Release();
    std::size_t length = stream.Remaining();
    if (length == 0) return 1;
    data = MemAllocRaw(length);
    if (!data) {
        HostLog("god: no memory for the %zu-byte script file (%x,%x)\n", length, id.first, id.second);
        return 1;
    }
    size = static_cast<std::uint32_t>(stream.Read(data, length));
    void* blob = RelocateScriptBlob(data, size);
    if (!blob) {
        HostLog("god: script file (%x,%x) is not a script blob; it is kept unregistered\n", id.first, id.second);
        return 1;
    }
    const auto* bytes = static_cast<const unsigned char*>(blob);
    switch (type) {
        case 10: RegisterScriptClass(blob); break;
        case 11: RegisterScriptDataFile(blob); break;
        case 12: RegisterTaskDef(blob); break;
        case 13: RegisterPerformanceDef(blob); break;
        default: return 1;
    }
    // A performance definition has a 16-bit id, low byte first: 0x34, 0x12 give 0x1234. The other
    // types hold 32 bits at the same place.
    fileId = type == 13 ? static_cast<std::uint32_t>(bytes[kIdOffset] | bytes[kIdOffset + 1] << 8)
                        : GodLoadU32(bytes + kIdOffset);
    return 1;
}

void GodScriptFile::Release() {
    MemFreeRaw(data);
    data = nullptr;
    size = 0;
}

int GodScriptFileBindTrigger(GodAsset* record, void* user1, void*) {
    if (!record) return 1;
    auto* trigger = static_cast<Trigger*>(user1);
    int t = record->GetType();
    if (t == 10) Trigger::SetScriptClass(trigger, static_cast<GodScriptFile*>(record)->fileId);
    if (t == 12) Trigger::SetScriptTask(trigger, static_cast<GodScriptFile*>(record)->fileId);
    return 1;
}

bool ScriptRegisterGodRecords() {
    bool ok = true;
    // The call stands left of && so that one failed type does not keep later ones from
    // registering.
    for (int type = 10; type <= 14; ++type) ok = GodAssetRegisterClass<GodScriptFile>(type) && ok;
    return ok;
}
