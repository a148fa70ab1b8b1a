/*
 * Joins the script natives, the ladder triggers and the help messages to the objects that do their
 * work. One install call fills a service table for each area with function pointers, and the
 * natives call through them later. Most objective entries go straight to ObjectiveManager, while
 * the lambdas adapt arguments or check a trigger's type first. Climbing a ladder also passes
 * through a pool of adapters that live as long as the program, since the player keeps the address
 * it is given.
 */
#include "game/mission_wiring.h"

#include "actors/player/player_entity.h"
#include "levelobjects/trigger/custom_trigger.h"
#include "levelobjects/mission/end_level_trigger.h"
#include "levelobjects/mission/help_message_queue.h"
#include "levelobjects/zones/ladder_trigger.h"
#include "levelobjects/mission/objective_manager.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rw_raster.h"
#include "script/natives/services/mission_native_services.h"
#include "script/natives/services/native_services.h"
#include "shell/font.h"
#include "shell/menus.h"
#include "world/proximity/trigger_ref.h"

namespace {

// These two numbers must equal what GetTriggerType returns for the two classes, because the
// static_casts below rest on them alone.
constexpr int kCustomTriggerType = 11;
constexpr int kEndLevelTriggerType = 36;
constexpr int kNoObjective = 255;

// Gives null for a null trigger or one of another type, so callers need a single test before using
// the result.
CustomTrigger* AsCustom(Trigger* trigger) {
    return trigger && trigger->GetTriggerType() == kCustomTriggerType ? static_cast<CustomTrigger*>(trigger) : nullptr;
}

// A help text in screen pixels: the shell's fonts print in a frame one
// screen height tall.
void DrawHelpText(RwCamera* camera, Font* font, const char* text, float x, float y, RwRGBA colour) {
    // Nothing is drawn when the camera can't begin its update. Past this line each begin and push
    // needs its matching end and pop.
    if (!camera || !RwCameraBeginUpdate(camera)) return;
    const RwRaster* raster = RwCameraGetRaster(camera);
    const float h = raster ? static_cast<float>(RwRasterGetHeight(raster)) : 448.0f;
    Rt2dCTMPush();
    Rt2dCTMSetIdentity();
    // Both axes are divided by the height, which keeps the letters' proportions. With a height of
    // 448, a y of 224 becomes 0.5 and an x of 448 becomes 1.
    Rt2dCTMScale(1.0f / h, 1.0f / h);
    FontPrint(font, text, RwV2d{x, y}, colour, nullptr, FontGetHeight(font));
    Rt2dCTMPop();
    RwCameraEndUpdate(camera);
}

// A ladder trigger as the player climbs it. The player keeps the adapter,
// so adapters live in a table of their own and follow their ladder by
// reference: once the ladder is gone nothing holds the player on it.
class LadderOfTrigger final : public PlayerLadder {
public:
    // A ladder that is gone gives the origin for both ends, and Contains gives false, so the
    // adapter can still be asked after its ladder was deleted.
    RwV3d Top() const override { return Ladder() ? Ladder()->Top() : RwV3d{0, 0, 0}; }
    RwV3d Bottom() const override { return Ladder() ? Ladder()->Bottom() : RwV3d{0, 0, 0}; }
    int DirectionMode() const override { return 0; }
    bool Contains(const RwV3d& point) const override { return Ladder() && Ladder()->Contains(point); }
    // The cast holds because Set is the one writer of m_ref and takes only a LadderTrigger.
    LadderTrigger* Ladder() const { return static_cast<LadderTrigger*>(m_ref.Get()); }
    void Set(LadderTrigger* ladder) { m_ref.Set(ladder); }

private:
    TriggerRef m_ref;
};

constexpr int kLadders = 64;
// File scope: a fixed pool of ladder adapters, handed to the player by address.
LadderOfTrigger g_ladders[kLadders];

// Returns the adapter already following this ladder, or else claims the first one without a
// ladder. The whole table is searched for a match before a free entry is taken, so one ladder
// never gets two adapters. With all 64 entries following other ladders the result is null.
PlayerLadder* LadderFor(LadderTrigger* ladder) {
    LadderOfTrigger* free = nullptr;
    for (LadderOfTrigger& l : g_ladders) {
        if (l.Ladder() == ladder) return &l;
        // Covers entries never used as well as those whose ladder has since gone, so nobody has to
        // hand an adapter back.
        if (!free && !l.Ladder()) free = &l;
    }
    if (free) free->Set(ladder);
    return free;
}

}  // namespace

void InstallMissionWiring() {
    LadderTriggerServices ladders;
    ladders.mountLadder = [](GameEntity* player, LadderTrigger* ladder) {
        PlayerEntity* p = player ? player->AsPlayerEntity() : nullptr;
        if (p) p->MountLadder(LadderFor(ladder));
    };
    SetLadderTriggerServices(ladders);

    ObjectiveNativeServices o;
    o.addObjective = ObjectiveManager::AddObjective;
    o.removeObjective = ObjectiveManager::RemoveObjective;
    o.flags = ObjectiveManager::GetObjectiveFlags;
    o.setFlags = ObjectiveManager::SetObjectiveFlags;
    o.clearFlags = ObjectiveManager::ClearObjectiveFlags;
    o.counter = ObjectiveManager::GetObjectiveCounter;
    o.setCounter = ObjectiveManager::SetObjectiveCounter;
    o.modifyCounter = ObjectiveManager::ModifyObjectiveCounter;
    o.printObjective = ObjectiveManager::PrintObjective;
    o.setMessage = [](GodID id, int kind, int message) {
        // The kind arrives as a plain int, so its range is checked before the cast to the enum.
        // Anything outside it returns 0 and doesn't reach the manager.
        return kind >= eObjectiveActivate && kind <= eObjectiveDecrement
                   ? ObjectiveManager::SetMessage(id, static_cast<ObjectiveMessageKind>(kind), message)
                   : 0;
    };
    o.setNagTimer = ObjectiveManager::SetObjectiveNagTimer;
    o.setTargetEntity = ObjectiveManager::SetObjectiveTargetEntity;
    o.setTargetTrigger = ObjectiveManager::SetObjectiveTargetTrigger;
    o.enableTargetSystem = ObjectiveManager::EnableObjectiveTargetSystem;
    o.setSplinePath = ObjectiveManager::SetObjectiveSplinePath;
    o.setLookahead = ObjectiveManager::SetObjectiveLookaheadDistance;
    o.addSubTarget = [](GameEntity* entity) { ObjectiveManager::AddSubObjectiveTarget(entity); };
    o.clearSubTarget = ObjectiveManager::ClearSubObjectiveTarget;
    o.clearAllSubTargets = ObjectiveManager::ClearAllSubObjectiveTargets;
    o.displayHelp = [](GodID text, int timed, int atFront) {
        return HelpMessageQueue::DisplayHelpMessage(text, timed, atFront);
    };
    o.killHelp = HelpMessageQueue::KillHelpMessage;
    o.clearAllHelp = [](int fade) { HelpMessageQueue::ClearAllHelpMessages(fade != 0); };
    SetObjectiveNativeServices(o);

    CustomTriggerNativeServices custom;
    custom.startMessage = [](Trigger* t) { return AsCustom(t) ? AsCustom(t)->StartMessage() : 0; };
    custom.sceneId = [](Trigger* t, int n) { return AsCustom(t) ? AsCustom(t)->SceneId(n) : 0; };
    custom.sendMessages = [](Trigger* t) {
        if (CustomTrigger* c = AsCustom(t)) c->SendMessages();
    };
    SetCustomTriggerNativeServices(custom);

    // Read back before it is changed, so that entries set elsewhere are kept.
    NativeTriggerServices triggers = GetNativeTriggerServices();
    triggers.enableEndLevel = [](Trigger* t, int enable) {
        if (t && t->GetTriggerType() == kEndLevelTriggerType) static_cast<EndLevelTrigger*>(t)->Enable(enable);
    };
    SetNativeTriggerServices(triggers);

    HelpMessageServices help;
    // Measured at the same font height that DrawHelpText prints with, so the width fits the drawn
    // text.
    help.textWidth = [](Font* font, const char* text) { return FontStringWidth(font, text, FontGetHeight(font)); };
    help.drawText = DrawHelpText;
    SetHelpMessageServices(help);

    // InstallMenuWiring sets the level quit in this same table. Starting from an empty one would
    // lose it.
    MenuServices menus = GetMenuServices();
    menus.objectiveDisplayHead = [] {
        const int head = ObjectiveManager::DisplayHead();
        // A negative head means no objective is shown, and the menu gets 255 for it.
        return head < 0 ? kNoObjective : head;
    };
    SetMenuServices(menus);
}
