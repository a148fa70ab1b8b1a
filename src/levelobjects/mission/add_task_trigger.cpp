/*
 * Hands script tasks to AI objects by posting AddTaskToObject messages. Tasks go out in two ways:
 * to a single entity that enters or leaves, through HandOut, or when a registered group message
 * arrives, through GroupMessageArrived. The group way either posts one message without a target or
 * lets GroupHandOut pick the nearest entities. Both ways draw on the same m_usesLeft count, which
 * a restart refills. The group registration holds a raw pointer to the trigger, so it is dropped
 * before the trigger is destroyed.
 */
#include "levelobjects/mission/add_task_trigger.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_place.h"
#include "god/god_value.h"
#include "script/objects/ai_object.h"
#include "script/objects/filter_list.h"
#include "script/image/god_script_file.h"
#include "script/objects/handle_table.h"
#include "script/messaging/script_message.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"
#include "world/proximity/proximity.h"

#include <cstring>

namespace {

// The record type asked for when a task is requested, and checked again before the record is cast
// to a script file.
constexpr int kTaskRecord = 12;
// Types 45 and 46 are the two that GroupHandOut casts to GodPlace to find its centre.
constexpr int kNamedPointType = 45;
constexpr int kNamedObjectType46 = 46;
// The broadcast must come from a trigger sharing the task group.
constexpr int kGroupFilterMode = 34;
// The starting value for the search for the nearest candidate, so squared distances have to lie
// below it to be chosen.
constexpr float kNoCandidate = 1e37f;

// The lists a group hand-out searches, in order, by their option bit.
constexpr struct {
    // Tested against m_groupLists: a mask of 0x5 searches eListSoldiersSide2, then
    // eListVehiclesSide2.
    std::uint32_t bit;
    int list;
} kGroupLists[] = {{0x1, eListSoldiersSide2}, {0x2, eListSoldiers},      {0x4, eListVehiclesSide2},
                   {0x8, eListVehicles},      {0x10, eListGimpsSideEven}, {0x20, eListGimpsSideOdd}};

// Gives a default GodID when the two words cannot be read.
GodID IdAt(const AttributeIterator& it) {
    std::uint32_t w[2] = {};
    return it.Read(w, sizeof w) ? GodID{w[0], w[1]} : GodID{};
}

// The task-group category of filter lists, from its named value record.
std::uint8_t TaskGroup() {
    const GodValue* value = GodAsValue(GodAssetFind(GodNameToId("AddTaskGroup")));
    return value ? static_cast<std::uint8_t>(value->value) : 0;
}

// The distance stays squared to save a root, which is why the limits it is compared with are
// squared as well.
float DistSq(const RwV3d& a, const RwV3d& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

// The registered callback carries this pointer, so a message arriving after destruction would
// reach a dead object.
AddTaskTrigger::~AddTaskTrigger() { Unregister(); }

void AddTaskTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // Changes one option bit and keeps the others; a payload under four bytes leaves the bit as it
    // was.
    auto option = [this](std::uint32_t bit, const AttributeIterator& it) {
        if (it.PayloadSize() >= 4) m_options = it.ReadU32() ? (m_options | bit) : (m_options & ~bit);
    };
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const bool word = it.PayloadSize() >= 4;
        switch (it.Id()) {
            case 0:
                // Both counts are set: m_usesLeft runs down, while m_uses keeps the full number
                // for a restart.
                if (word) m_uses = m_usesLeft = static_cast<std::int32_t>(it.ReadU32());
                break;
            case 1:
                m_taskId = IdAt(it);
                // Asked for now because PostTask only looks the record up and hands out nothing if
                // it is not loaded by then.
                if (!m_taskId.IsNone()) GodAssetRequest(m_taskId, kTaskRecord, nullptr, nullptr, nullptr);
                break;
            case 2:
                if (word) m_taskParam = static_cast<std::int32_t>(it.ReadU32());
                break;
            case 3: option(eOptGroupFilter, it); break;
            case 4: {
                // The old registration belongs to the message about to be replaced, so it goes
                // first; with no new message the trigger stays unregistered.
                Unregister();
                MessageList* list = nullptr;
                m_groupMessage = -1;
                if (ReadMessageList(it.Payload(), it.PayloadSize(), &list) && list) {
                    if (list->messages[0] != kMessageListEnd) m_groupMessage = static_cast<std::int16_t>(list->messages[0]);
                    ProximityMessageListFree(list);
                }
                if (m_groupMessage != -1) Register();
                break;
            }
            case 5: option(eOptGroupMode, it); break;
            case 6:
                if (word) {
                    // Scaled by 100 and squared to compare with DistSq: 5 becomes 500, then
                    // 250000.
                    const float d = it.ReadFloat() * 100.0f;
                    m_minDistSq = d * d;
                }
                break;
            case 7:
                if (word) {
                    const float d = it.ReadFloat() * 100.0f;
                    m_maxDistSq = d * d;
                }
                break;
            case 8:
                if (word) m_groupCount = static_cast<std::int32_t>(it.ReadU32());
                break;
            case 10:
                if (word) m_groupLists = it.ReadU32();
                break;
            case 11: m_centreId = IdAt(it); break;
            case 12:
                m_leaveTaskId = IdAt(it);
                if (!m_leaveTaskId.IsNone()) GodAssetRequest(m_leaveTaskId, kTaskRecord, nullptr, nullptr, nullptr);
                break;
            case 13: option(eOptEnterSide2, it); break;
            case 14: option(eOptLeaveSide2, it); break;
            case 15: option(eOptEnterSide1, it); break;
            case 16: option(eOptLeaveSide1, it); break;
            case 17: option(eOptEnterSideless, it); break;
            case 18: option(eOptLeaveSideless, it); break;
            default: break;
        }
    }
}

void AddTaskTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    // A restart takes two steps: the start drops the registration and refills the uses, the end
    // registers again. This also revives a trigger whose callback had ended its registration when
    // the uses ran out.
    if (IsRestartBegin(message)) {
        Unregister();
        m_usesLeft = m_uses;
    } else if (IsRestartEnd(message)) {
        if (m_groupMessage != -1) Register();
    }
}

void AddTaskTrigger::Register() {
    // Dropping any earlier registration first keeps the trigger to one at a time, since only one
    // number is stored.
    Unregister();
    m_groupRegistration = tavimessman::RegisterCallback(this, GroupMessageArrived, m_groupMessage, TaskGroup(),
                                                        kGroupFilterMode);
}

// Can be called repeatedly, because the stored number is cleared after the first call.
void AddTaskTrigger::Unregister() {
    if (m_groupRegistration != tavimessman::kNoRegistration) tavimessman::Unregister(m_groupRegistration);
    m_groupRegistration = tavimessman::kNoRegistration;
}

void AddTaskTrigger::PostTask(AIObject* target, AIObject* subject, GodID task) {
    GodAsset* record = GodAssetFind(task);
    // The type is checked before the cast, so a record of another kind under this id counts as not
    // loaded.
    auto* file = record && record->GetType() == kTaskRecord ? static_cast<GodScriptFile*>(record) : nullptr;
    if (!file) {
        HostLog("add-task trigger: task 0x%08x, 0x%08x is not loaded; nothing is handed out\n", task.first, task.second);
        return;
    }
    // The script receives the task as its file id, followed by the parameter from attribute 2.
    const ScriptCell args[2] = {file->fileId, static_cast<ScriptCell>(m_taskParam)};
    tavimessman::PostMessage("AddTaskToObject", target, this, subject, args, 2, true, false);
}

void AddTaskTrigger::HandOut(GameEntity* entity, std::uint32_t side2, std::uint32_t side1, std::uint32_t sideless,
                             GodID task) {
    if (!entity) return;
    // The low two bits give the side: 2 is tested by the side2 option, 1 by the side1 option, and
    // 0 is sideless. The caller passes the option bits for entering or leaving, so one body serves
    // both.
    const std::uint32_t side = entity->KindWord() & 0x3u;
    const bool match = ((m_options & side2) && (side & 0x2)) || ((m_options & side1) && (side & 0x1)) ||
                       ((m_options & sideless) && side == 0);
    AIObject* ai = match ? entity->GetAIObject() : nullptr;
    if (!ai || m_usesLeft <= 0) return;
    PostTask(ai, ai, task);
    --m_usesLeft;
}

void AddTaskTrigger::OnClassEnter(GameEntity* entity) {
    HandOut(entity, eOptEnterSide2, eOptEnterSide1, eOptEnterSideless, m_taskId);
}

void AddTaskTrigger::OnClassLeave(GameEntity* entity) {
    // Without a leave task of its own, the trigger hands out the enter task on leaving too.
    const GodID task = (m_leaveTaskId.first != 0 || m_leaveTaskId.second != 0) ? m_leaveTaskId : m_taskId;
    HandOut(entity, eOptLeaveSide2, eOptLeaveSide1, eOptLeaveSideless, task);
}

// Returns 1 to go on listening and 0 when the uses are spent. With 2 uses in filter mode, the
// first message leaves 1 and returns 1, the second leaves 0 and returns 0.
int AddTaskTrigger::GroupMessageArrived(void* user, ScriptMessage* message) {
    auto* self = static_cast<AddTaskTrigger*>(user);
    auto* subject = static_cast<AIObject*>(ResolveHandleAs(message ? message->subject : 0, eHandleAIObject));
    // Each return of 0 also forgets the registration number, so that Unregister does not later act
    // on a registration that has ended.
    auto done = [self] {
        self->m_groupRegistration = tavimessman::kNoRegistration;
        return 0;
    };
    if (self->m_options & eOptGroupMode) {
        if (self->m_usesLeft < 1) return done();
        // One message costs one use however many entities get the task; only -1, for a centre that
        // names no place, costs nothing.
        if (self->GroupHandOut(subject) >= 0) --self->m_usesLeft;
    } else if (self->m_options & eOptGroupFilter) {
        if (self->m_usesLeft < 1) return done();
        self->PostTask(nullptr, subject, self->m_taskId);
        --self->m_usesLeft;
    }
    return self->m_usesLeft > 0 ? 1 : done();
}

// Collects the entities within the distance limits from the chosen lists, then posts the task to
// the nearest ones first. Returns how many got it, or -1 if the centre names no place.
int AddTaskTrigger::GroupHandOut(AIObject* subject) {
    // The trigger's own position is the centre unless attribute 11 names another.
    RwV3d centre = Position();
    if (!m_centreId.IsNone()) {
        GodAsset* named = GodAssetFind(m_centreId);
        const int type = named ? named->GetType() : 0;
        const RwV3d* p = type == kNamedPointType || type == kNamedObjectType46
                             ? static_cast<GodPlace*>(named)->GetPosition()
                             : nullptr;
        // No place to search around: the hand-out is skipped.
        if (!p) {
            HostLog("add-task trigger: centre 0x%08x, 0x%08x names no place; no group hand-out\n", m_centreId.first,
                    m_centreId.second);
            return -1;
        }
        centre = *p;
    }
    struct Candidate {
        GameEntity* entity;
        float distSq;
    };
    // Scratch of one hand-out at a time, kept off the stack.
    static Candidate candidates[kMaxCandidates];
    int count = 0;
    const bool filter = (m_options & eOptGroupFilter) != 0;
    const std::uint8_t group = filter ? TaskGroup() : 0;
    for (const auto& l : kGroupLists) {
        if (!(m_groupLists & l.bit)) continue;
        // Candidates past kMaxCandidates are left out in list order, not by distance, so a full
        // array can miss nearer entities in later lists.
        for (GameEntity* e = GetEntityList(l.list).head; e && count < kMaxCandidates; e = e->m_next) {
            const RwV3d* p = e->GetPosition();
            if (!p) continue;
            const float d = DistSq(*p, centre);
            // Written as a negated range test so that a NaN distance is rejected too.
            if (!(d >= m_minDistSq && d <= m_maxDistSq)) continue;
            if (filter) {
                // With the filter on, an entity counts only if the trigger it refers to shares a
                // member of the task group with this one; a missing trigger or filter list rules
                // it out.
                Trigger* maker = e->m_triggerRef.Get();
                const std::uint8_t* mine = FilterList();
                const std::uint8_t* theirs = maker ? maker->FilterList() : nullptr;
                if (!mine || !theirs || !FilterListsShareMember(mine, theirs, group)) continue;
            }
            candidates[count++] = {e, d};
        }
    }
    int given = 0;
    // Each pass takes the nearest candidate left: squared distances 400, 100 and 900 with a group
    // count of 2 serve 100, then 400. On a tie the one collected first wins.
    for (;;) {
        int best = -1;
        float bestDist = kNoCandidate;
        for (int i = 0; i < count; ++i) {
            if (candidates[i].entity && candidates[i].distSq < bestDist) {
                best = i;
                bestDist = candidates[i].distSq;
            }
        }
        if (best < 0) break;
        GameEntity* e = candidates[best].entity;
        // Clearing the entry keeps it from being picked again and lets the loop end once all are
        // used.
        candidates[best].entity = nullptr;
        // An entity without an AI object is used up but not counted, so the next nearest can take
        // its place.
        if (AIObject* ai = e->GetAIObject()) {
            PostTask(ai, subject, m_taskId);
            ++given;
        }
        if (given >= m_groupCount) break;
    }
    return given;
}
