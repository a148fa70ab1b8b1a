/*
 * Keeps the loaded memory-card texts in one array of slots and ties each tag of the bank to its
 * slot. The table pairs a tag with the address of a slot, so texts stored through the table are
 * the ones McText reads afterwards. It has 76 entries for 75 slots, and kSlotOfEntry translates
 * between the two numberings. The slots start out null, so a load has to come before any text can
 * be read.
 */
#include "shell/mc_text_bank.h"

namespace {

// File scope: the card texts of the one loaded text bank.
const char* g_texts[eMcTextCount] = {};

// The table in file-bank order; entries 56 and 57 name one slot.
constexpr const char* kTags[kMcTextTableEntries] = {
    "$MCNoCardSave",
    "$MCNoCardLoad",
    "$MCNoCardSaveContinue",
    "$MCNoCardSaveContinueGame",
    "$MCNoSpace",
    "$MCNoSpaceContinue",
    "$MCChecking",
    "$MCCheckFailed",
    "$MCCheckFailedContinue",
    "$MCLoading",
    "$MCLoadOK",
    "$MCLoadFailed",
    "$MCCreateSaveFile",
    "$MCCreating",
    "$MCNewGameOKAutosave",
    "$MCCreateOK",
    "$MCCreateFailed",
    "$MCCreateFailedContinue",
    "$MCWrongVersion",
    "$MCSaving",
    "$MCSaveOK",
    "$MCSaveFailed",
    "$MCSaveFailedContinue",
    "$MCOverwriting",
    "$MCOverwriteOK",
    "$MCOverwriteFailed",
    "$MCOverwriteFailedContinue",
    "$MCUnformatted",
    "$MCFormattedRequired",
    "$MCConfirmFormat",
    "$MCFormatting",
    "$MCFormatCancel",
    "$MCFormatOK",
    "$MCFormatFailed",
    "$MCFormatFailedContinue",
    "$MCAutosaving",
    "$MCAutosaveDisabled",
    "$MCCorruptedNew",
    "$MCCorrupted",
    "$MCDataRequired",
    "$MCAutosaveReconfirm",
    "$MCContinue",
    "$MCDelete",
    "$MCFormat",
    "$MCRetry",
    "$MCCancel",
    "$MCOK",
    "$MCOverwriteNewContinue",
    "$MCOverwriteContinue",
    "$MCContinueWOSaving",
    "$MCLoadNewGame",
    "$MCCardRemoved",
    "$MCCardChanged",
    "$MCYes",
    "$MCNo",
    "$MCAutosaveFailed",
    "$MCAutosaveFailed",
    "$MCEmptySlot",
    "$MCSelectSaveSlot",
    "$MCSelectLoadSlot",
    "$MCSelectCreateNewSlot",
    "$MCCheckOK",
    "$MCConfirmSave",
    "$MCDupProfileNameEntered",
    "$MCDupProfilesNotAllowed",
    "$MCNoControllerLine",
    "$MCMenuButtonSelect",
    "$MCMenuButtonCancel",
    "$MCMenuButtonUnPause",
    "$MCMenuButtonNavigate",
    "$MCMenuButtonChangeOption",
    "$MCWarning",
    "$MCResetDataWarning",
    "$MCLoadProfileWarning",
    "$MCGameCorrupt",
    "$MCNoControllerLineUS",
};

// Positions 55 and 56 both give slot 55, so from there on a position is one ahead of its id:
// "$MCEmptySlot" stands at position 57 and is slot 56. Reordering kTags or McTextId means changing
// this list as well.
constexpr int kSlotOfEntry[kMcTextTableEntries] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74};

struct Table {
    TextMapEntry entries[kMcTextTableEntries + 1];
    Table() {
        for (int i = 0; i < kMcTextTableEntries; ++i) entries[i] = {kTags[i], &g_texts[kSlotOfEntry[i]]};
        entries[kMcTextTableEntries] = {nullptr, nullptr};
    }
};

// Built on the first call and shared afterwards. The entries are const, but the slots they point
// to stay writable.
const Table& TheTable() {
    static const Table table;
    return table;
}

}  // namespace

// An id out of range gives null, just like a slot with no text.
const char* McText(McTextId id) { return id >= 0 && id < eMcTextCount ? g_texts[id] : nullptr; }

const char* McTextTag(McTextId id) {
    if (id < 0 || id >= eMcTextCount) return "";
    for (int i = 0; i < kMcTextTableEntries; ++i) {
        if (kSlotOfEntry[i] == id) return kTags[i];
    }
    return "";
}

const TextMapEntry* McTextTable() { return TheTable().entries; }

char* MenuTextBankLoad(void* buffer, std::size_t bufferSize) {
    // A copy of the table, as the loader may be handed any table.
    TextMapEntry table[kMcTextTableEntries + 1];
    // The bound is inclusive so that the null end marker is copied too. The copies hold the same
    // slot addresses, so the texts still land in g_texts.
    for (int i = 0; i <= kMcTextTableEntries; ++i) table[i] = TheTable().entries[i];
    return TextMapLoad(kMcTextBankPath, table, buffer, bufferSize);
}

void MenuTextBankClear() { TextMapClearSlots(McTextTable()); }
