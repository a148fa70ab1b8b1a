/*
 * Builds the text of a comma-separated table of memory-card messages from rows that are stored as
 * finished lines. One function joins the column header and the rows, the other gives the number of
 * rows, and both read the same array, so a row that is added or removed shows up in both without a
 * second edit. Nothing is parsed, escaped or checked on the way out, so a row literal has to be
 * complete as it stands: a tag, then five texts in column order. There is no changing state and no
 * order of calls to keep.
 */
#include "cardtool/mc_csv_file.h"

namespace {

// The rows after the header, in file order: a tag and its five languages.
// Fields with a comma, a quote or a line feed are quoted, quotes inside as \".
constexpr const char* kRows[] = {
    "$MCNoCardSave,There is no memory card in slot 1. Insert one to save your progress.,[DE] There is no memory card in slot 1. Insert one to save your progress.,[FR] There is no memory card in slot 1. Insert one to save your progress.,[IT] There is no memory card in slot 1. Insert one to save your progress.,[ES] There is no memory card in slot 1. Insert one to save your progress.",
    "$MCNoCardLoad,There is no memory card in slot 1. Insert one to load a profile.,[DE] There is no memory card in slot 1. Insert one to load a profile.,[FR] There is no memory card in slot 1. Insert one to load a profile.,[IT] There is no memory card in slot 1. Insert one to load a profile.,[ES] There is no memory card in slot 1. Insert one to load a profile.",
    "$MCNoCardSaveContinue,Continue without saving?,[DE] Continue without saving?,[FR] Continue without saving?,[IT] Continue without saving?,[ES] Continue without saving?",
    "$MCNoCardSaveContinueGame,Without a memory card your progress will not be saved. Continue the game?,[DE] Without a memory card your progress will not be saved. Continue the game?,[FR] Without a memory card your progress will not be saved. Continue the game?,[IT] Without a memory card your progress will not be saved. Continue the game?,[ES] Without a memory card your progress will not be saved. Continue the game?",
    "$MCNoSpace,The memory card in slot 1 has too little free space.,[DE] The memory card in slot 1 has too little free space.,[FR] The memory card in slot 1 has too little free space.,[IT] The memory card in slot 1 has too little free space.,[ES] The memory card in slot 1 has too little free space.",
    "$MCNoSpaceContinue,\"Continue without saving, or insert a memory card with enough free space.\",\"[DE] Continue without saving, or insert a memory card with enough free space.\",\"[FR] Continue without saving, or insert a memory card with enough free space.\",\"[IT] Continue without saving, or insert a memory card with enough free space.\",\"[ES] Continue without saving, or insert a memory card with enough free space.\"",
    "$MCChecking,\"Checking the memory card... Do not remove it, reset or switch off the console.\",\"[DE] Checking the memory card... Do not remove it, reset or switch off the console.\",\"[FR] Checking the memory card... Do not remove it, reset or switch off the console.\",\"[IT] Checking the memory card... Do not remove it, reset or switch off the console.\",\"[ES] Checking the memory card... Do not remove it, reset or switch off the console.\"",
    "$MCCheckFailed,The memory card could not be checked.,[DE] The memory card could not be checked.,[FR] The memory card could not be checked.,[IT] The memory card could not be checked.,[ES] The memory card could not be checked.",
    "$MCCheckFailedContinue,The memory card could not be checked. Continue without saving?,[DE] The memory card could not be checked. Continue without saving?,[FR] The memory card could not be checked. Continue without saving?,[IT] The memory card could not be checked. Continue without saving?,[ES] The memory card could not be checked. Continue without saving?",
    "$MCLoading,\"Loading... Do not remove the memory card, reset or switch off the console.\",\"[DE] Loading... Do not remove the memory card, reset or switch off the console.\",\"[FR] Loading... Do not remove the memory card, reset or switch off the console.\",\"[IT] Loading... Do not remove the memory card, reset or switch off the console.\",\"[ES] Loading... Do not remove the memory card, reset or switch off the console.\"",
    "$MCLoadOK,Profile loaded.,[DE] Profile loaded.,[FR] Profile loaded.,[IT] Profile loaded.,[ES] Profile loaded.",
    "$MCLoadFailed,The profile could not be loaded.,[DE] The profile could not be loaded.,[FR] The profile could not be loaded.,[IT] The profile could not be loaded.,[ES] The profile could not be loaded.",
    "$MCCreateSaveFile,There is no save file on the memory card. Create one?,[DE] There is no save file on the memory card. Create one?,[FR] There is no save file on the memory card. Create one?,[IT] There is no save file on the memory card. Create one?,[ES] There is no save file on the memory card. Create one?",
    "$MCCreating,\"Creating save file... Do not remove the memory card, reset or switch off the console.\",\"[DE] Creating save file... Do not remove the memory card, reset or switch off the console.\",\"[FR] Creating save file... Do not remove the memory card, reset or switch off the console.\",\"[IT] Creating save file... Do not remove the memory card, reset or switch off the console.\",\"[ES] Creating save file... Do not remove the memory card, reset or switch off the console.\"",
    "$MCNewGameOKAutosave,Save file created. Your progress will be saved automatically.,[DE] Save file created. Your progress will be saved automatically.,[FR] Save file created. Your progress will be saved automatically.,[IT] Save file created. Your progress will be saved automatically.,[ES] Save file created. Your progress will be saved automatically.",
    "$MCCreateOK,Save file created.,[DE] Save file created.,[FR] Save file created.,[IT] Save file created.,[ES] Save file created.",
    "$MCCreateFailed,The save file could not be created.,[DE] The save file could not be created.,[FR] The save file could not be created.,[IT] The save file could not be created.,[ES] The save file could not be created.",
    "$MCCreateFailedContinue,The save file could not be created. Continue without saving?,[DE] The save file could not be created. Continue without saving?,[FR] The save file could not be created. Continue without saving?,[IT] The save file could not be created. Continue without saving?,[ES] The save file could not be created. Continue without saving?",
    "$MCWrongVersion,The save data on this memory card belongs to another version of the game.,[DE] The save data on this memory card belongs to another version of the game.,[FR] The save data on this memory card belongs to another version of the game.,[IT] The save data on this memory card belongs to another version of the game.,[ES] The save data on this memory card belongs to another version of the game.",
    "$MCSaving,\"Saving... Do not remove the memory card, reset or switch off the console.\",\"[DE] Saving... Do not remove the memory card, reset or switch off the console.\",\"[FR] Saving... Do not remove the memory card, reset or switch off the console.\",\"[IT] Saving... Do not remove the memory card, reset or switch off the console.\",\"[ES] Saving... Do not remove the memory card, reset or switch off the console.\"",
    "$MCSaveOK,Profile saved.,[DE] Profile saved.,[FR] Profile saved.,[IT] Profile saved.,[ES] Profile saved.",
    "$MCSaveFailed,The profile could not be saved.,[DE] The profile could not be saved.,[FR] The profile could not be saved.,[IT] The profile could not be saved.,[ES] The profile could not be saved.",
    "$MCSaveFailedContinue,The profile could not be saved. Continue without saving?,[DE] The profile could not be saved. Continue without saving?,[FR] The profile could not be saved. Continue without saving?,[IT] The profile could not be saved. Continue without saving?,[ES] The profile could not be saved. Continue without saving?",
    "$MCOverwriting,\"Overwriting... Do not remove the memory card, reset or switch off the console.\",\"[DE] Overwriting... Do not remove the memory card, reset or switch off the console.\",\"[FR] Overwriting... Do not remove the memory card, reset or switch off the console.\",\"[IT] Overwriting... Do not remove the memory card, reset or switch off the console.\",\"[ES] Overwriting... Do not remove the memory card, reset or switch off the console.\"",
    "$MCOverwriteOK,Profile overwritten.,[DE] Profile overwritten.,[FR] Profile overwritten.,[IT] Profile overwritten.,[ES] Profile overwritten.",
    "$MCOverwriteFailed,The profile could not be overwritten.,[DE] The profile could not be overwritten.,[FR] The profile could not be overwritten.,[IT] The profile could not be overwritten.,[ES] The profile could not be overwritten.",
    "$MCOverwriteFailedContinue,The profile could not be overwritten. Continue without saving?,[DE] The profile could not be overwritten. Continue without saving?,[FR] The profile could not be overwritten. Continue without saving?,[IT] The profile could not be overwritten. Continue without saving?,[ES] The profile could not be overwritten. Continue without saving?",
    "$MCUnformatted,The memory card in slot 1 is not formatted.,[DE] The memory card in slot 1 is not formatted.,[FR] The memory card in slot 1 is not formatted.,[IT] The memory card in slot 1 is not formatted.,[ES] The memory card in slot 1 is not formatted.",
    "$MCFormattedRequired,A formatted memory card is needed to save. Format it now?,[DE] A formatted memory card is needed to save. Format it now?,[FR] A formatted memory card is needed to save. Format it now?,[IT] A formatted memory card is needed to save. Format it now?,[ES] A formatted memory card is needed to save. Format it now?",
    "$MCConfirmFormat,\"Formatting erases everything on the memory card.\nFormat it anyway?\",\"[DE] Formatting erases everything on the memory card.\nFormat it anyway?\",\"[FR] Formatting erases everything on the memory card.\nFormat it anyway?\",\"[IT] Formatting erases everything on the memory card.\nFormat it anyway?\",\"[ES] Formatting erases everything on the memory card.\nFormat it anyway?\"",
    "$MCFormatting,\"Formatting... Do not remove the memory card, reset or switch off the console.\",\"[DE] Formatting... Do not remove the memory card, reset or switch off the console.\",\"[FR] Formatting... Do not remove the memory card, reset or switch off the console.\",\"[IT] Formatting... Do not remove the memory card, reset or switch off the console.\",\"[ES] Formatting... Do not remove the memory card, reset or switch off the console.\"",
    "$MCFormatCancel,The memory card was not formatted.,[DE] The memory card was not formatted.,[FR] The memory card was not formatted.,[IT] The memory card was not formatted.,[ES] The memory card was not formatted.",
    "$MCFormatOK,Memory card formatted.,[DE] Memory card formatted.,[FR] Memory card formatted.,[IT] Memory card formatted.,[ES] Memory card formatted.",
    "$MCFormatFailed,The memory card could not be formatted.,[DE] The memory card could not be formatted.,[FR] The memory card could not be formatted.,[IT] The memory card could not be formatted.,[ES] The memory card could not be formatted.",
    "$MCFormatFailedContinue,The memory card could not be formatted. Continue without saving?,[DE] The memory card could not be formatted. Continue without saving?,[FR] The memory card could not be formatted. Continue without saving?,[IT] The memory card could not be formatted. Continue without saving?,[ES] The memory card could not be formatted. Continue without saving?",
    "$MCAutosaving,\"Saving automatically... Do not remove the memory card, reset or switch off the console.\",\"[DE] Saving automatically... Do not remove the memory card, reset or switch off the console.\",\"[FR] Saving automatically... Do not remove the memory card, reset or switch off the console.\",\"[IT] Saving automatically... Do not remove the memory card, reset or switch off the console.\",\"[ES] Saving automatically... Do not remove the memory card, reset or switch off the console.\"",
    "$MCAutosaveDisabled,Saving automatically is switched off.,[DE] Saving automatically is switched off.,[FR] Saving automatically is switched off.,[IT] Saving automatically is switched off.,[ES] Saving automatically is switched off.",
    "$MCCorruptedNew,The save data is damaged. Delete it and make a new save file?,[DE] The save data is damaged. Delete it and make a new save file?,[FR] The save data is damaged. Delete it and make a new save file?,[IT] The save data is damaged. Delete it and make a new save file?,[ES] The save data is damaged. Delete it and make a new save file?",
    "$MCCorrupted,The save data on the memory card is damaged.,[DE] The save data on the memory card is damaged.,[FR] The save data on the memory card is damaged.,[IT] The save data on the memory card is damaged.,[ES] The save data on the memory card is damaged.",
    "$MCDataRequired,Save data is needed to go on.,[DE] Save data is needed to go on.,[FR] Save data is needed to go on.,[IT] Save data is needed to go on.,[ES] Save data is needed to go on.",
    "$MCAutosaveReconfirm,Without a memory card your progress is not saved automatically. Are you sure?,[DE] Without a memory card your progress is not saved automatically. Are you sure?,[FR] Without a memory card your progress is not saved automatically. Are you sure?,[IT] Without a memory card your progress is not saved automatically. Are you sure?,[ES] Without a memory card your progress is not saved automatically. Are you sure?",
    "$MCContinue,Continue,[DE] Continue,[FR] Continue,[IT] Continue,[ES] Continue",
    "$MCDelete,Delete,[DE] Delete,[FR] Delete,[IT] Delete,[ES] Delete",
    "$MCFormat,Format,[DE] Format,[FR] Format,[IT] Format,[ES] Format",
    "$MCRetry,Retry,Wiederholen,Reessayer,Riprova,Reintentar",
    "$MCCancel,Cancel,Abbrechen,Annuler,Annulla,Cancelar",
    "$MCOK,OK,OK,OK,OK,OK",
    "$MCOverwriteNewContinue,\"Overwrite the profile \\\"%name%\\\" with the new game?\",\"[DE] Overwrite the profile \\\"%name%\\\" with the new game?\",\"[FR] Overwrite the profile \\\"%name%\\\" with the new game?\",\"[IT] Overwrite the profile \\\"%name%\\\" with the new game?\",\"[ES] Overwrite the profile \\\"%name%\\\" with the new game?\"",
    "$MCOverwriteContinue,\"Overwrite the profile \\\"%name%\\\"?\",\"[DE] Overwrite the profile \\\"%name%\\\"?\",\"[FR] Overwrite the profile \\\"%name%\\\"?\",\"[IT] Overwrite the profile \\\"%name%\\\"?\",\"[ES] Overwrite the profile \\\"%name%\\\"?\"",
    "$MCContinueWOSaving,Continue without saving,[DE] Continue without saving,[FR] Continue without saving,[IT] Continue without saving,[ES] Continue without saving",
    "$MCLoadNewGame,Start a new game,[DE] Start a new game,[FR] Start a new game,[IT] Start a new game,[ES] Start a new game",
    "$MCCardRemoved,The memory card was removed.,[DE] The memory card was removed.,[FR] The memory card was removed.,[IT] The memory card was removed.,[ES] The memory card was removed.",
    "$MCCardChanged,The memory card was changed.,[DE] The memory card was changed.,[FR] The memory card was changed.,[IT] The memory card was changed.,[ES] The memory card was changed.",
    "$MCYes,Yes,Ja,Oui,Si,Si",
    "$MCNo,No,Nein,Non,No,No",
    "$MCAutosaveFailed,Saving automatically failed.,[DE] Saving automatically failed.,[FR] Saving automatically failed.,[IT] Saving automatically failed.,[ES] Saving automatically failed.",
    "$MCEmptySlot,Empty slot,[DE] Empty slot,[FR] Empty slot,[IT] Empty slot,[ES] Empty slot",
    "$MCSelectSaveSlot,Choose a slot to save into,[DE] Choose a slot to save into,[FR] Choose a slot to save into,[IT] Choose a slot to save into,[ES] Choose a slot to save into",
    "$MCSelectLoadSlot,Choose a profile to load,[DE] Choose a profile to load,[FR] Choose a profile to load,[IT] Choose a profile to load,[ES] Choose a profile to load",
    "$MCSelectCreateNewSlot,Choose a slot for the new profile,[DE] Choose a slot for the new profile,[FR] Choose a slot for the new profile,[IT] Choose a slot for the new profile,[ES] Choose a slot for the new profile",
    "$MCCheckOK,Memory card checked.,[DE] Memory card checked.,[FR] Memory card checked.,[IT] Memory card checked.,[ES] Memory card checked.",
    "$MCConfirmSave,Save your progress to the memory card in slot 1?,[DE] Save your progress to the memory card in slot 1?,[FR] Save your progress to the memory card in slot 1?,[IT] Save your progress to the memory card in slot 1?,[ES] Save your progress to the memory card in slot 1?",
    "$MCDupProfileNameEntered,\"A profile named \\\"%name%\\\" is already on the memory card.\",\"[DE] A profile named \\\"%name%\\\" is already on the memory card.\",\"[FR] A profile named \\\"%name%\\\" is already on the memory card.\",\"[IT] A profile named \\\"%name%\\\" is already on the memory card.\",\"[ES] A profile named \\\"%name%\\\" is already on the memory card.\"",
    "$MCDupProfilesNotAllowed,Two profiles may not share a name. Choose another name.,[DE] Two profiles may not share a name. Choose another name.,[FR] Two profiles may not share a name. Choose another name.,[IT] Two profiles may not share a name. Choose another name.,[ES] Two profiles may not share a name. Choose another name.",
    "$MCNoControllerLine,Connect a controller to controller port 1.,[DE] Connect a controller to controller port 1.,[FR] Connect a controller to controller port 1.,[IT] Connect a controller to controller port 1.,[ES] Connect a controller to controller port 1.",
    "$MCMenuButtonSelect,Select,[DE] Select,[FR] Select,[IT] Select,[ES] Select",
    "$MCMenuButtonCancel,Back,[DE] Back,[FR] Back,[IT] Back,[ES] Back",
    "$MCMenuButtonUnPause,Resume,[DE] Resume,[FR] Resume,[IT] Resume,[ES] Resume",
    "$MCMenuButtonNavigate,Move,[DE] Move,[FR] Move,[IT] Move,[ES] Move",
    "$MCMenuButtonChangeOption,Change,[DE] Change,[FR] Change,[IT] Change,[ES] Change",
    "$MCWarning,Warning,[DE] Warning,[FR] Warning,[IT] Warning,[ES] Warning",
    "$MCResetDataWarning,Your progress since the last save will be lost.,[DE] Your progress since the last save will be lost.,[FR] Your progress since the last save will be lost.,[IT] Your progress since the last save will be lost.,[ES] Your progress since the last save will be lost.",
    "$MCLoadProfileWarning,Loading a profile ends the game in progress.,[DE] Loading a profile ends the game in progress.,[FR] Loading a profile ends the game in progress.,[IT] Loading a profile ends the game in progress.,[ES] Loading a profile ends the game in progress.",
    "$MCGameCorrupt,The game data is damaged and cannot be used.,[DE] The game data is damaged and cannot be used.,[FR] The game data is damaged and cannot be used.,[IT] The game data is damaged and cannot be used.,[ES] The game data is damaged and cannot be used.",
    "$MCNoControllerLineUS,Connect a controller to controller port 1 to go on.,[DE] Connect a controller to controller port 1 to go on.,[FR] Connect a controller to controller port 1 to go on.,[IT] Connect a controller to controller port 1 to go on.,[ES] Connect a controller to controller port 1 to go on.",
};

}  // namespace

// Starts from the header line and appends the rows one after another, each closed by a line feed.
// The result holds 76 records, the header and 75 rows, but 81 line feeds: the five quoted texts of
// $MCConfirmFormat each have one inside, between "memory card." and "Format it anyway?". A reader
// that cuts the text at every line feed would therefore break that row into six pieces; it has to
// follow the quotes to find where a record ends.
std::string McCsvText() {
    // The six names fix the order of the fields in the rows, and nothing ties the two together but
    // position. In the $MCRetry row the texts run Retry, Wiederholen, Reessayer, Riprova,
    // Reintentar, which is English, German, French, Italian, Spanish; the marks [DE], [FR], [IT]
    // and [ES] in other rows follow the same order. Moving or adding a column here means changing
    // each row in the same way. The header carries its own line feed because the loop below adds
    // one after rows only.
    std::string text = "Tag,English,German,French,Italian,Spanish\n";
    // Walks the array from first to last, so the order of the rows in the text is the order of the
    // literals. Rows are neither sorted nor compared, so a tag entered twice would come out twice.
    for (const char* row : kRows) {
        // The row goes in as it stands, up to its terminating zero, with no quoting added. A new
        // text with a comma must bring its own quotes: $MCChecking is quoted because of "Do not
        // remove it, reset or switch off", while $MCNoCardSave has no comma inside its texts and
        // needs none. Without the quotes such a row would split into more than six fields. The
        // mark %name% in the two overwrite questions and in $MCDupProfileNameEntered is also
        // passed on untouched; no name is filled in here.
        text += row;
        // The literals have no line feed at their end, so without this one two rows would run
        // together and the last Spanish text would join the next tag. It is a single line feed
        // with no carriage return before it, and the last row gets one too, so the text ends with
        // an empty remainder after its final record.
        text += '\n';
    }
    // The caller gets a string of its own, and the next call builds a new one from the constant
    // rows, so changing a returned text has no effect on later calls. The bytes are plain ASCII:
    // words such as Reessayer and Si are stored without accents, so the text reads the same under
    // the usual one-byte code pages and UTF-8.
    return text;
}

// Divides the size of the whole array by the size of one pointer, so the count is fixed at compile
// time and follows the array: with 8-byte pointers, 600 / 8 = 75. The header line is not in the
// array and is not counted, so a reader that counts records in McCsvText has to expect one more
// than this. The division works because kRows is a true array in this file; on a plain pointer to
// the rows it would give a wrong number.
int McCsvRowCount() { return static_cast<int>(sizeof kRows / sizeof kRows[0]); }
