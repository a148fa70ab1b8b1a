/*
 * Loads a script file record, builds a relocated ScriptBlob view over it and registers the view
 * when its blob type suits the record type. The view points into the data block, so Release takes
 * the view down first and the block last.
 */
#include "script/image/god_script_file.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "god/god_asset_factory.h"
#include "script/image/script_resources.h"

#include <new>

int GodScriptFileBlobType(int recordType) {
    switch (recordType) {
        case 10: return eScriptBlobClass;
        case 11: return eScriptBlobDataFile;
        case 12: return eScriptBlobTask;
        case 13: return eScriptBlobPerformance;
        default: return -1;
    }
}

int GodScriptFile::Read(GodStream& stream, const GodRecordHeader&) {
    Release();
    std::size_t length = stream.Remaining();
    if (length == 0) return 1;
    if (length > 0xFFFFFFFFu) {
        HostLog("god: script file (%x,%x) of %zu bytes is too large; not read\n", id.first, id.second, length);
        return 1;
    }
    data = MemAllocRaw(length);
    void* view = MemAllocRaw(sizeof(ScriptBlob));
    if (!data || !view) {
        HostLog("god: no memory for the %zu-byte script file (%x,%x)\n", length, id.first, id.second);
        // The view is not in blob yet, so Release would miss it.
        MemFreeRaw(view);
        Release();
        return 1;
    }
    blob = new (view) ScriptBlob{};
    size = static_cast<std::uint32_t>(stream.Read(data, length));
    if (!RelocateScriptBlob(*blob, data, size, "script file")) return 1;
    int wanted = GodScriptFileBlobType(type);
    if (wanted < 0) return 1;  // kept without registration
    // A record of type 12 must hold a task blob, for example; on a mismatch the data stays loaded
    // but unregistered.
    if (blob->type != wanted) {
        HostLog("god: script file (%x,%x) of record type %d holds a blob of type %d; not registered\n", id.first,
                id.second, type, blob->type);
        return 1;
    }
    const ScriptBlob* registered = nullptr;
    switch (type) {
        case 10: registered = RegisterScriptClass(blob); break;
        case 11: registered = RegisterScriptDataFile(blob); break;
        case 12: registered = RegisterTaskDef(blob); break;
        case 13: registered = RegisterPerformanceDef(blob); break;
        default: break;
    }
    // A refused registration leaves fileId as it was.
    if (registered) fileId = blob->id;
    return 1;
}

void GodScriptFile::Release() {
    // The run-time must not keep a blob whose block goes.
    if (blob) {
        // Unregistering comes first, while the view is still whole; ReleaseScriptBlob then empties
        // it before its own memory goes.
        UnregisterScriptBlob(blob);
        ReleaseScriptBlob(*blob);
        MemFreeRaw(blob);
        blob = nullptr;
    }
    MemFreeRaw(data);
    data = nullptr;
    size = 0;
}

bool ScriptRegisterGodRecords() {
    bool ok = true;
    for (int type = 10; type <= 14; ++type) ok = GodAssetRegisterClass<GodScriptFile>(type) && ok;
    return ok;
}
