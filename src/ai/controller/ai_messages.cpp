/*
 * Forwards a named message with its script arguments to the owner's AI object through the script
 * messaging system.
 */
#include "ai/controller/ai_messages.h"

#include "script/messaging/tavimessman.h"
#include "world/entity/game_entity.h"

void PostAIMessage(GameEntity* owner, const char* name, const ScriptCell* args, int count) {
    if (!owner) return;
    if (AIObject* ai = owner->GetAIObject()) tavimessman::PostMessage(name, ai, nullptr, nullptr, args, count, true, false);
}
