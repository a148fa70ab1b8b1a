/*
 * Lets scripts ask about and steer loaded sections, clump banks and checkpoints. Unlike natives
 * that act on their owner, these work on level-wide state, so the owner is ignored throughout.
 * Queries answer through ReturnInt; the others read their arguments, close the call, and then act.
 */
#include "script/natives/level/script_section_natives.h"

#include "core/host_log.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "platform/rw/rw_file_functions.h"
#include "script/natives/services/native_services.h"
#include "world/banks/clump_banks.h"

namespace {

// Console message level and flag of the checkpoint text.
constexpr int kCheckpointMessageLevel = 2;
constexpr int kCheckpointMessageFlag = 1;

// Tests for the bank's file without loading it. A negative number, a path that cannot be built or
// a missing file interface all count as "no such bank".
bool LevelHasClumpBank(int bank) {
    char path[256];
    if (bank < 0 || !ClumpBankPath(path, sizeof path, bank)) return false;
    const RwFileFunctions* files = RwOsGetFileInterface();
    return files && files->rwfexist && files->rwfexist(path);
}

}  // namespace

void NativeIsLevelSectionLoaded(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // Section ids are compared as signed 16-bit numbers, so the script's word is cut to its low
    // half first: 0xFFFF becomes -1 and 65537 becomes 1.
    const auto section = static_cast<std::int16_t>(call.Int(0) & 0xFFFF);
    int loaded = 0;
    for (int i = 0; i < kSectionSlots; ++i) {
        const SectionSlot& slot = GetSectionSlot(i);
        // The id counts only while the slot is marked loaded, so an id left in an unloaded slot
        // does not match.
        if (slot.loaded && slot.sectionId == section) loaded = 1;
    }
    call.ReturnInt(loaded);
}

void NativeRequestClumpBankLoad(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t bank = call.Int(0);
    call.Return();
    // A bank the level does not have would be waited for, and announced, in vain.
    if (!ClumpBanks::IsLoaded(bank) && !LevelHasClumpBank(bank)) {
        HostLog("RequestClumpBankLoad: the level has no clump bank %d\n", static_cast<int>(bank));
        return;
    }
    ClumpBanks::RequestLoad(bank);
}

void NativeIsClumpBankLoaded(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnInt(ClumpBanks::IsLoaded(call.Int(0)) ? 1 : 0);
}

void NativeSetDefaultClumpBank(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t bank = call.Int(0);
    call.Return();
    // Only the number is stored; nothing here loads the bank or checks that it is loaded.
    ClumpBanks::DefaultClumpBank = bank;
}

void NativeSetCheckPointRegister(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t value = call.Int(0);
    call.Return();
    // The register is set before the text is asked for, so a text hook that reads it sees the new
    // value.
    SetCheckpointRegister(value);
    // Shown on every call, also with the value unchanged.
    const ScriptNativeServices& s = GetScriptNativeServices();
    const char* text = s.checkpointText ? s.checkpointText() : nullptr;
    if (text && s.addConsoleMessage) s.addConsoleMessage(text, kCheckpointMessageLevel, kCheckpointMessageFlag);
}

void NativeGetCheckPointRegister(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall(record).ReturnInt(GetCheckpointRegister());
}

void NativeSetStartingSections(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // All four ids are passed in argument order at full width, without the 16-bit cut made by the
    // loaded-section query. The array is gone once this native ends.
    const std::int32_t ids[4] = {call.Int(0), call.Int(1), call.Int(2), call.Int(3)};
    call.Return();
    SetWantedSectionsOverride(ids);
}

void NativeTakeCheckpointSnapshot(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    CheckpointSave();
}
