/*
 * Ends a failed level: one call sets the restart bit in RunState, the other queues the failure
 * message, which is skipped without a settings record or with hints off.
 */
#include "singleplayer/campaign/death_fade.h"

#include "core/settings_record.h"
#include "framework/run_state.h"
#include "god/god_id.h"
#include "levelobjects/mission/help_message_queue.h"

namespace SinglePlayer {

void DeathFadeDone() { RunState |= eRunLevelRestart; }

void DeathHelpMessage() {
    const SettingsRecord* record = GetSettingsRecord();
    if (!record || record->hintMessages == 0) return;
    HelpMessageQueue::DisplayHelpMessage(GodNameToId(kLevelFailedHelpMessage));
}

}  // namespace SinglePlayer
