#pragma once
// The memory-card text bank: the 75 texts of SHELL\FEND\INSTANCE\SKY\MC.CSV
// that the memory-card pages show, one slot a tag ("$MCAutosaveFailed"
// stands twice in the table for one slot).

#include "shell/text_map.h"

#include <cstddef>

enum McTextId : int {
    eMcTextNoCardSave,
    eMcTextNoCardLoad,
    eMcTextNoCardSaveContinue,
    eMcTextNoCardSaveContinueGame,
    eMcTextNoSpace,
    eMcTextNoSpaceContinue,
    eMcTextChecking,
    eMcTextCheckFailed,
    eMcTextCheckFailedContinue,
    eMcTextLoading,
    eMcTextLoadOK,
    eMcTextLoadFailed,
    eMcTextCreateSaveFile,
    eMcTextCreating,
    eMcTextNewGameOKAutosave,
    eMcTextCreateOK,
    eMcTextCreateFailed,
    eMcTextCreateFailedContinue,
    eMcTextWrongVersion,
    eMcTextSaving,
    eMcTextSaveOK,
    eMcTextSaveFailed,
    eMcTextSaveFailedContinue,
    eMcTextOverwriting,
    eMcTextOverwriteOK,
    eMcTextOverwriteFailed,
    eMcTextOverwriteFailedContinue,
    eMcTextUnformatted,
    eMcTextFormattedRequired,
    eMcTextConfirmFormat,
    eMcTextFormatting,
    eMcTextFormatCancel,
    eMcTextFormatOK,
    eMcTextFormatFailed,
    eMcTextFormatFailedContinue,
    eMcTextAutosaving,
    eMcTextAutosaveDisabled,
    eMcTextCorruptedNew,
    eMcTextCorrupted,
    eMcTextDataRequired,
    eMcTextAutosaveReconfirm,
    eMcTextContinue,
    eMcTextDelete,
    eMcTextFormat,
    eMcTextRetry,
    eMcTextCancel,
    eMcTextOK,
    eMcTextOverwriteNewContinue,
    eMcTextOverwriteContinue,
    eMcTextContinueWOSaving,
    eMcTextLoadNewGame,
    eMcTextCardRemoved,
    eMcTextCardChanged,
    eMcTextYes,
    eMcTextNo,
    eMcTextAutosaveFailed,
    eMcTextEmptySlot,
    eMcTextSelectSaveSlot,
    eMcTextSelectLoadSlot,
    eMcTextSelectCreateNewSlot,
    eMcTextCheckOK,
    eMcTextConfirmSave,
    eMcTextDupProfileNameEntered,
    eMcTextDupProfilesNotAllowed,
    eMcTextNoControllerLine,
    eMcTextMenuButtonSelect,
    eMcTextMenuButtonCancel,
    eMcTextMenuButtonUnPause,
    eMcTextMenuButtonNavigate,
    eMcTextMenuButtonChangeOption,
    eMcTextWarning,
    eMcTextResetDataWarning,
    eMcTextLoadProfileWarning,
    eMcTextGameCorrupt,
    eMcTextNoControllerLineUS,
    eMcTextCount
};
static_assert(eMcTextCount == 75);

constexpr const char* kMcTextBankPath = "SHELL\\FEND\\INSTANCE\\SKY\\MC.CSV";
constexpr int kMcTextTableEntries = 76;

// The text of a slot; none before a load, after a failed one and after
// MenuTextBankClear.
const char* McText(McTextId id);
// The tag of a slot ("$MCNoCardSave", ...).
const char* McTextTag(McTextId id);
// The 76 entries and the end marker.
const TextMapEntry* McTextTable();
// Loads the bank into buffer (none: an allocated block, freed with MemFree).
char* MenuTextBankLoad(void* buffer, std::size_t bufferSize);
// The bank's memory is going: every slot becomes none.
void MenuTextBankClear();
