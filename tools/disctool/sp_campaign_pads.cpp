/*
 * Builds pad scripts for the campaign's save pages, a death and restart, and walks or turns in
 * play, and writes them to files. Each script starts with the pad at rest, then alternates waits
 * for a line of the program's output with presses counted in frames from that line. Waits are met
 * in the order they are added, so their order is part of the script. The writing functions pass
 * the finished text to WriteSpPadText, which reports failure.
 */
#include "disctool/sp_campaign_pads.h"

#include "disctool/sp_levels.h"
#include "pad_script/pad_script_writer.h"

#include <cstdint>

namespace {

// A press some frames after the line before, held for three.
void Press(PadScriptWriter& pad, std::uint32_t after, const char* button) {
    pad.Later(after, 0, button).Later(after + 3, 0, "-");
}

// Yes on a page whose cursor starts on No: down, then cross. Pages are
// awaited by name: their numbers differ between the programs' page tables.
void Yes(PadScriptWriter& pad, const char* page) {
    pad.After(page);
    // Both counts start at the page's line: down is held from 20 to 23 and let go well before
    // cross at 35.
    Press(pad, 20, "down");
    Press(pad, 35, "cross");
}

}  // namespace

std::string SpResaveAnswersScript() {
    PadScriptWriter pad;
    pad.Comment("the save pages over the save in use, each once its page has opened");
    pad.State(0, 0, "-");
    Yes(pad, "$MCConfirmSave");
    Yes(pad, "$MCOverwriteContinue");
    pad.After("$MCSaveOK");
    Press(pad, 10, "cross");
    return pad.Text();
}

std::string SpDamagedSavePadScript() {
    PadScriptWriter pad;
    pad.Comment("level 37 over a damaged save: the trigger used, the save confirmed, the damage seen, and the game");
    pad.Comment("goes on without saving");
    pad.State(0, 0, "-");
    pad.After("end-of-level trigger: \"");
    Press(pad, 120, "cross");
    Yes(pad, "$MCConfirmSave");
    pad.After("$MCCorrupted");
    Press(pad, 10, "cross");
    Yes(pad, "$MCContinueWOSaving");
    return pad.Text();
}

std::string SpDeathPadScript() {
    PadScriptWriter pad;
    pad.Comment("level 38 at difficulty 2: the guard's hit kills him, the level restarts, and the trigger is used");
    pad.Comment("as soon as it is on again");
    pad.State(0, 0, "-");
    // The fatal hit is awaited first, so that the trigger line awaited next is the one after the
    // restart.
    pad.After("player 0: hit by a bullet of 25.0, health 0.000");
    pad.After("end-of-level trigger: \"");
    Press(pad, 2, "cross");
    return pad.Text() + SpResaveAnswersScript();
}

bool WriteSpDamagedSavePadScript(const std::string& path) {
    return WriteSpPadText(SpDamagedSavePadScript(), path, "the damaged-save pad script");
}

bool WriteSpDeathPadScript(const std::string& path) {
    return WriteSpPadText(SpDeathPadScript(), path, "the death pad script");
}

std::string SpGunPadScript() {
    PadScriptWriter pad;
    pad.Comment("level 37: once the end-of-level trigger is on, a walk ahead into the mounted gun's reach; no cross");
    pad.State(0, 0, "-");
    pad.After("end-of-level trigger: \"");
    // Both counts run from the trigger's line: the stick is forward from frame 30 to 120, so 90
    // frames.
    pad.Later(30, 0, "-", 128, 0).Later(kSpWalkToGunFrames, 0, "-");
    return pad.Text();
}

std::string SpSquadPadScript() {
    PadScriptWriter pad;
    pad.Comment("level 37: once the end-of-level trigger is on, a turn left past the two squad mates; no cross");
    pad.State(0, 0, "-");
    pad.After("end-of-level trigger: \"");
    // The second stick is fully left (0, with 128 its centre) from frame 30 to 160, while the
    // first stays centred.
    pad.Later(30, 0, "-", 128, 128, 0, 128).Later(kSpTurnToMatesFrames, 0, "-");
    return pad.Text();
}

bool WriteSpGunAndSquadPadScripts(const std::string& dir) {
    // If the gun's script fails, the squad's is not tried; if the squad's fails, the gun's file
    // stays.
    return WriteSpPadText(SpGunPadScript(), dir + "/sp-pad-gun.txt", "the mounted gun's pad script") &&
           WriteSpPadText(SpSquadPadScript(), dir + "/sp-pad-squad.txt", "the squad's pad script");
}

std::string SpPickupPadScript() {
    PadScriptWriter pad;
    pad.Comment("level 38: once the grenades lie ahead and the end-of-level trigger is on, a walk ahead until the");
    pad.Comment("player takes them; no cross");
    pad.State(0, 0, "-");
    pad.After(": prints 41");
    pad.After("end-of-level trigger: \"");
    // No frame count ends this walk: the stick stays forward until the pickup's line and is let go
    // one frame later.
    pad.Later(30, 0, "-", 128, 0);
    pad.After("player 0: takes pickup");
    pad.Later(1, 0, "-");
    return pad.Text();
}

bool WriteSpPickupPadScript(const std::string& path) {
    return WriteSpPadText(SpPickupPadScript(), path, "the pickup's pad script");
}
