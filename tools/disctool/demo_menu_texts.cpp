/*
 * Keeps one fixed table of menu texts and serves it two ways: as one database record per entry
 * written to a command stream, and as key and text lookups by index, so that both views share the
 * same order and wording.
 */
#include "disctool/demo_menu_texts.h"

#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"

#include <string>
#include <vector>

namespace {

// The table must fill all kDemoMenuTextCount places: an extra entry fails to compile, but a
// missing one leaves null pointers at the end, which the record loop would then add to a string.
struct MenuText {
    // Only the suffix; the record loop puts the common prefix before it, so "MenuCancel" is stored
    // under "ZEB_InGameText+Event_MenuCancel".
    const char* key;
    const char* text;
};

// In the order the level requests them.
const MenuText kTexts[kDemoMenuTextCount] = {
    {"MenuGenericText_Yes", "Yes"},
    {"MenuGenericText_No", "No"},
    {"MenuGenericText_On", "On"},
    {"MenuGenericText_Off", "Off"},
    {"MenuGenericText_Back", "Back"},
    {"MenuAction", "Select"},
    {"MenuCancel", "Cancel"},
    {"MenuNavigate", "Move"},
    {"MenuUnPause", "Resume"},
    {"MenuChangeOption", "Change"},
    {"PauseMenuHeading", "Paused"},
    {"PauseMenuItemOptions", "Options"},
    {"PauseMenuItemQuit", "Leave the mission"},
    {"PauseMenuItemRestart", "Restart from checkpoint"},
    {"QuitMenuHeading", "Leave the mission?"},
    {"RestartMenuHeading", "Restart from the last checkpoint?"},
    {"OptionsMenuHeading", "Options"},
    {"OptMenuItemSound", "Sound"},
    {"OptMenuItemSound_Mono", "Mono"},
    {"OptMenuItemSound_Stereo", "Stereo"},
    {"OptMenuItemSound_Dolby", "Surround"},
    {"OptMenuItemTurnSpeed", "Turning"},
    {"OptMenuItemTurnSpd_Slow", "Slow"},
    {"OptMenuItemTurnSpd_Norm", "Normal"},
    {"OptMenuItemTurnSpd_Fast", "Fast"},
    {"OptMenuItemControlConfig", "Controls"},
    {"OptMenuItemCtlr_Set1", "Layout 1"},
    {"OptMenuItemCtlr_Set2", "Layout 2"},
    {"OptMenuItemCtlr_Set3", "Layout 3"},
    {"OptMenuItemCtlr_Set4", "Layout 4"},
    {"OptMenuItemCtlr_Set5", "Layout 5"},
    {"OptMenuItemSubtitles", "Subtitles"},
    {"OptMenuInvertYAxis", "Invert look"},
    {"OptMenuControllerShake", "Vibration"},
    {"OptMenuItemHintMsgs", "Hints"},
    {"OptMenuAimAssist", "Aim help"},
    {"OptMenuFFireBlock", "Hold fire on friends"},
    {"OptMenuSetDefaults", "Back to the defaults"},
    {"NoControllerLine1", "The controller in"},
    {"NoControllerLine2", "port 1 is not there."},
    {"NoControllerLine3", "Plug it in again"},
    {"NoControllerLine4", "to go on."},
};

// Takes the tree by value, so setting its kind leaves the caller's record unchanged.
void DatabaseRecord(CommandStreamWriter& w, GodRecordTree tree) {
    // Has to come before the record is written out, or the bytes would carry the old kind.
    tree.kind = 8;
    std::vector<std::uint8_t> bytes;
    GodWriteRecord(tree, bytes);
    // The size given is worked out from the tree's own body, not from the length of bytes: a body
    // of 20 bytes gives 48.
    w.ChunkWithSize(1817, 28 + static_cast<std::uint32_t>(tree.body.size()), bytes);
}

}  // namespace

// Valid indices run from 0 to 41; a negative one, or 42 and up, gives an empty string rather than
// null, so the result can be used unchecked.
const char* DemoMenuTextKey(int n) { return n >= 0 && n < kDemoMenuTextCount ? kTexts[n].key : ""; }
const char* DemoMenuText(int n) { return n >= 0 && n < kDemoMenuTextCount ? kTexts[n].text : ""; }

void AddDemoMenuTextRecords(CommandStreamWriter& w) {
    for (const MenuText& t : kTexts) {
        // The prefix is made a std::string first because two C strings cannot be joined with +.
        const std::string key = std::string("ZEB_InGameText+Event_") + t.key;
        DatabaseRecord(w, GodRecords::Text(GodKey(key), {{11, t.text}}));
    }
}
