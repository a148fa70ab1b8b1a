/*
 * Implements the trigger base: a placed volume that posts script messages when something enters,
 * leaves or uses it. Attributes fill in placement, shape, view limits, filter and message lists,
 * while referenced records arrive later through callbacks that carry the trigger's pointer. Entry
 * and leave handlers pick a list by entity class and hand it to FireMessages. Flow events create
 * the script object at game start, drop it when a restart begins and create it again when the
 * restart ends. Scripted moves keep a record of the old position, which a restart or destruction
 * puts back.
 */
#include "levelobjects/trigger/trigger.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/flow_events.h"
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "god/god_value.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/trigger/payload_words.h"
#include "world/proximity/proximity.h"
#include "world/proximity/proximity_trigger_services.h"
#include "levelobjects/trigger/trigger_services.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_v3d_ops.h"
#include "script/objects/ai_object.h"
#include "script/objects/filter_list.h"
#include "script/image/god_script_file.h"
#include "script/image/script_image.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/game_entity.h"
#include "world/proximity/trigger_ref.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kScriptClassRecord = 10;
constexpr int kTaskRecord = 12;
constexpr const char* kRunningTickEvent = "iMsgRunningTick";
constexpr float kPi = 3.14159265358979f;

GodID GodIDAt(const std::uint8_t* p) { return GodID{U32At(p), U32At(p + 4)}; }

using rwmath::Dot;

RwV3d Scale(const RwV3d& v, float s) { return RwV3d{v.x * s, v.y * s, v.z * s}; }
RwV3d Add(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }

// Normalised unless it has no length.
RwV3d Normalised(const RwV3d& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Scale(v, 1.0f / length) : v;
}

// How far a view direction a lies from an axis, on the plane of the axis
// and a second axis `side`, and on the plane of the axis and `vertical`:
// fails when the first is below cosH or the absolute second below cosV.
bool WithinHalfAngles(const RwV3d& a, const RwV3d& axis, const RwV3d& side, const RwV3d& vertical, float cosH,
                      float cosV) {
    // Drops the part of the view direction along `vertical`, leaving the horizontal angle alone.
    // With axis z and side x, (0.5, 0.7, 0.5) becomes (0.707, 0, 0.707), whose dot with the axis
    // is 0.707; a 60 degree cone needs 0.866, so it fails.
    const RwV3d h = Normalised(Add(Scale(side, Dot(a, side)), Scale(axis, Dot(a, axis))));
    if (Dot(h, axis) < cosH) return false;
    const RwV3d v = Normalised(Add(Scale(vertical, Dot(a, vertical)), Scale(axis, Dot(a, axis))));
    // The absolute value accepts a reversed direction too, but the horizontal test has already
    // turned that away while cosH is above zero.
    return std::fabs(Dot(v, axis)) >= cosV;
}

// Takes the full opening angle: 90 degrees gives cos 45, about 0.707. A wider angle gives a lower
// threshold.
float HalfAngleCos(float degrees) { return std::cos(degrees * 0.5f * kPi / 180.0f); }

}  // namespace

Trigger::Trigger() {
    RwMatrixSetIdentity(&m_volume.matrix);
    // The slot number also identifies this trigger's moved-position record.
    m_proximitySlot = static_cast<std::int16_t>(ProximityTriggerRegister(this));
    m_restartBegin.Register(kFlowEventNames[eFlowRestartSystemBegin], nullptr);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    m_startGame.Register(kFlowEventNames[eFlowStartGame], nullptr);
    m_runningTick.Register(kRunningTickEvent, nullptr);
    Link(m_restartBegin);
    Link(m_restartEnd);
    // Remembered because the start event is unlinked as soon as it has been handled. The running
    // tick is registered here but stays unlinked until attribute 28 asks for it.
    m_startLinked = Link(m_startGame) == 1;
}

// Teardown order matters: the position is restored while the trigger still holds its proximity
// slot, and events are unlinked before they are unregistered.
Trigger::~Trigger() {
    // Records still on their way must not call back into a trigger that is gone.
    GodAssetDropRequestsInto(this, sizeof *this);
    DestroyAIObject();
    RestorePosition();
    FreeMessageLists();
    FreeFilterList();
    FreeBoundsOverride();
    while (m_refs) {
        TriggerRef* ref = m_refs;
        // The head moves on before Forget runs, so the loop does not depend on what Forget does to
        // the links.
        m_refs = ref->Next();
        ref->Forget();
    }
    ForgetNamedObject();
    CCESSPoolManager::RemoveTracker(this);
    ProximityTriggerUnregister(this);
    LinkRunningTick(false);
    if (m_startLinked) UnlinkAll(m_startGame);
    UnlinkAll(m_restartBegin);
    UnlinkAll(m_restartEnd);
    m_runningTick.Unregister();
    m_startGame.Unregister();
    m_restartEnd.Unregister();
    m_restartBegin.Unregister();
}

// --- Attributes ---

void Trigger::HandleAttributes(const AttributePacket& packet) {
    CBehavior::HandleAttributes(packet);
    ReadPlacement(packet);
    // A first pass for attribute 35 alone: attributes 36 to 39 write into the override block, so
    // it must exist before the second pass, whatever their order in the packet.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() != 35 || it.PayloadSize() < 4) continue;
        if (it.ReadU32() != 0) {
            // An existing block is reused, so a repeated attribute keeps the bounds already read.
            if (!m_boundsOverride) {
                void* memory = MemAllocRaw(sizeof(TriggerBoundsOverride));
                m_boundsOverride = memory ? new (memory) TriggerBoundsOverride() : nullptr;
            }
            SetFlag(eFlagBoundsOverride, m_boundsOverride != nullptr);
        } else {
            // Clears only the flag; the block stays allocated until the trigger is destroyed.
            SetFlag(eFlagBoundsOverride, false);
        }
    }
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        ReadAttribute(it.Id(), it.Payload(), it.PayloadSize());
}

void Trigger::ReadPlacement(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kSystemCommandsSection); !it.AtEnd(); it.Next()) {
        if (it.Id() != kAttrPlacementMatrix) continue;
        RwMatrix m;
        if (!ReadMatrixAttribute(it, &m)) continue;
        // Level data may hold a matrix that is not quite orthonormal, while the volume and view
        // tests use its axes as unit vectors.
        RwMatrixOrthoNormalize(&m_volume.matrix, &m);
        RwMatrixOptimize(&m_volume.matrix, nullptr);
        m_triggerFlags |= eFlagPlaced;
        // Comes after the matrix and the placed flag are set, so the proximity system is given the
        // finished placement.
        ProximityTriggerActivate(this);
    }
}

// Handles one attribute by id. A payload below the kind's least size is dropped and the earlier
// value stays, as do unknown ids.
void Trigger::ReadAttribute(std::uint32_t id, const std::uint8_t* p, std::uint32_t size) {
    // Every kind has its least size: words 4, ids 8, vectors 12.
    auto has = [size](std::uint32_t n) { return size >= n; };
    switch (id) {
        case 0:
            if (!has(8)) return;
            // Must run before the id changes, because it finds the old named object through
            // m_nameId.
            ForgetNamedObject();
            m_nameId = GodIDAt(p);
            if (m_nameId.first != 0) GodAssetRequest(m_nameId, GodNamedObject::kType, NamedObjectArrived, this, nullptr);
            return;
        case 1:
            if (!has(4)) return;
            // The kind is the lowest byte of the little-endian word.
            m_volume.kind = p[0];
            ProximityTriggerActivate(this);
            return;
        case 2:
        case 3:
        case 4:
            if (!has(4)) return;
            (id == 2 ? m_volume.a : id == 3 ? m_volume.b : m_volume.c) = FloatAt(p);
            ProximityTriggerActivate(this);
            return;
        case 5:
            if (has(4)) SetFlag(eFlagViewAlongFacing, U32At(p) & 1);
            return;
        case 6:
            if (has(4)) SetFlag(eFlagInViewCone, U32At(p) & 1);
            return;
        case 7:
            if (has(4)) m_facingCosH = HalfAngleCos(FloatAt(p));
            return;
        case 8:
            if (has(4)) m_facingCosV = HalfAngleCos(FloatAt(p));
            return;
        case 9:
            // Copies the low four bits into both halves: 3 becomes 0x33. The high half is the
            // level's value, which a restart reads back with a shift.
            if (has(4)) m_actionIcon = static_cast<std::uint8_t>((p[0] << 4) | (p[0] & 0x0F));
            return;
        case 10:
            if (has(4)) m_renderPriority = p[0];
            return;
        case 11:
            if (has(4)) SetFlag(eFlagNoZoneLighting, U32At(p) != 0);
            return;
        case 12:
            if (has(4)) SetFlag(eFlagAttr12, U32At(p) != 0);
            return;
        case 13:
            if (has(8)) GodAssetRequest(GodIDAt(p), kScriptClassRecord, GodScriptFileBindTrigger, this, nullptr);
            return;
        case 14: {
            if (!has(8)) return;
            const GodID task = GodIDAt(p);
            if (task.first == 0 || task.second == 0) return;
            // The running task is cleared at once; the new one starts only when its record
            // arrives.
            if (AIObject* ai = GetAIObject()) ai->ClearTask();
            GodAssetRequest(task, kTaskRecord, GodScriptFileBindTrigger, this, nullptr);
            return;
        }
        case 15:
            // The old filter goes first, so a payload that cannot be read leaves the trigger
            // without one.
            FreeFilterList();
            ReadFilterList(p, size);
            return;
        case 16:
            if (has(4)) SetFlag(eFlagAddressed, U32At(p) & 1);
            return;
        case 17:
            if (!has(8)) return;
            m_targetId = GodIDAt(p);
            // Requested without a callback, since FireMessages looks the record up by id each time
            // it posts.
            if (!m_targetId.IsNone()) GodAssetRequest(m_targetId, GodNamedObject::kType, nullptr, nullptr, nullptr);
            return;
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
            // Attributes 18 to 24 map to list slots 0 to 6; 21 fills slot 3.
            SetMessageList(static_cast<int>(id - 18), p, size);
            return;
        case 28:
            if (has(4)) LinkRunningTick(U32At(p) != 0);
            return;
        case 29:
            if (has(4)) SetFlag(eFlagAttr29, U32At(p) != 0);
            return;
        case 30:
            if (has(4)) SetFlag(eFlagAttr30, U32At(p) != 0);
            return;
        case 31:
            if (has(4)) SetFlag(eFlagAttr31, U32At(p) != 0);
            return;
        case 33:
            if (has(4)) SetFlag(eFlagAttr33, U32At(p) != 0);
            return;
        case 34:
            if (has(4)) m_classByte = p[0];
            return;
        case 36:
            // Without an override block from the first pass, attributes 36 to 39 have nowhere to
            // go and are skipped.
            if (m_boundsOverride && has(4)) m_boundsOverride->radius = FloatAt(p);
            return;
        case 37:
            if (m_boundsOverride && has(4)) m_boundsOverride->halfHeight = FloatAt(p);
            return;
        case 38:
            if (m_boundsOverride && has(4)) m_boundsOverride->extent3 = FloatAt(p);
            return;
        case 39:
            if (m_boundsOverride && has(12))
                m_boundsOverride->centreOffset = RwV3d{FloatAt(p), FloatAt(p + 4), FloatAt(p + 8)};
            return;
        default:
            return;
    }
}

// --- Message lists ---

bool Trigger::ReadMessageList(const std::uint8_t* payload, std::uint32_t size, MessageList** out) {
    *out = nullptr;
    // The payload is a count word followed by entries of 12 bytes: an 8-byte message id and a
    // 4-byte parameter.
    if (size < 4) return false;
    std::uint32_t count = U32At(payload);
    // The count is checked against the bytes present: 40 bytes hold (40 - 4) / 12 = 3 entries, so
    // a claim of 5 is cut to 3.
    const std::uint32_t held = (size - 4) / 12;
    if (count > held) {
        HostLog("triggers: a message list claims %u entries but holds %u; the rest are not read\n", count, held);
        count = held;
    }
    if (count == 0) return false;
    MessageList* list = ProximityMessageListAlloc();
    if (!list) {
        HostLog("triggers: no message list is free; a list is skipped\n");
        return false;
    }
    // Filling with 0xFF sets every index to 0xffff, the end marker, so a list with fewer than five
    // messages is already terminated.
    std::memset(list, 0xFF, sizeof *list);
    const std::uint32_t n = std::min<std::uint32_t>(count, kMessageListEntries);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* entry = payload + 4 + 12 * i;
        const GodID message = GodIDAt(entry);
        list->params[i] = static_cast<std::int32_t>(U32At(entry + 8));
        const int index = FindScriptMessageIndexById(message.first, message.second);
        // A message that the script image does not know, or whose index would not fit below
        // 0xffff, is stored as the end marker, and posting stops there.
        list->messages[i] = index >= 0 && index < kMessageListEnd ? static_cast<std::uint16_t>(index) : kMessageListEnd;
    }
    *out = list;
    return true;
}

void Trigger::SetMessageList(int slot, const std::uint8_t* payload, std::uint32_t size) {
    if (size < 4) return;
    // The set of slots is allocated with the first list, so a trigger without lists takes no
    // record from the pool.
    if (!m_messageLists) {
        m_messageLists = ProximityMessageAlloc();
        if (!m_messageLists) {
            HostLog("triggers: no message list set is free; list %d is skipped\n", slot);
            return;
        }
    }
    MessageList*& at = m_messageLists->lists[slot];
    // Noted before the old list is freed, since the grid step below depends on it.
    const bool wasEmpty = at == nullptr;
    ProximityMessageListFree(at);
    at = nullptr;
    ReadMessageList(payload, size, &at);
    // Only a slot going from empty to filled adds the trigger to the grid; replacing a list does
    // not, and neither does the entity-event list.
    if (wasEmpty && at && slot != eListEntityEvent) ProximityTriggerAddToGrid(this);
    for (MessageList* list : m_messageLists->lists)
        if (list) return;
    // No slot holds a list any more, so the record returns to the pool and null again means "no
    // lists".
    ProximityMessageFreeRecord(m_messageLists);
    m_messageLists = nullptr;
}

void Trigger::FreeMessageLists() {
    if (!m_messageLists) return;
    for (MessageList*& list : m_messageLists->lists) {
        ProximityMessageListFree(list);
        list = nullptr;
    }
    ProximityMessageFreeRecord(m_messageLists);
    m_messageLists = nullptr;
}

// Slots outside the table give null; the enter and leave handlers rely on this by passing -1 for
// an entity that has no list.
const MessageList* Trigger::MessageListAt(int slot) const {
    if (!m_messageLists || slot < 0 || slot >= kMessageListSlots) return nullptr;
    return m_messageLists->lists[slot];
}

// True for types that need the grid whatever their lists hold, such as 12, 14, 15 and 28, which
// act through their own entry handlers. Other types need it only once a list is present.
bool Trigger::NeedsGrid() const {
    switch (GetTriggerType()) {
        case 4:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 23:
        case 28:
        case 32:
        case 34:
        case 36:
            return true;
        default:
            break;
    }
    // Slot 5 is left out: a list there alone does not call for the grid.
    for (int slot : {0, 1, 2, 3, 4, 6})
        if (MessageListAt(slot)) return true;
    return false;
}

// --- Filter list ---

void Trigger::ReadFilterList(const std::uint8_t* payload, std::uint32_t size) {
    if (size < 4) return;
    std::uint32_t count = U32At(payload);
    // Each entry is two 8-byte ids, the first naming a group value and the second a member value.
    const std::uint32_t held = (size - 4) / 16;
    // The limit of 255 matches the local array that FilterEntryArrived sorts in.
    count = std::min({count, held, std::uint32_t{255}});
    if (count == 0) return;
    m_filterList = tavimessman::AllocFilterList(static_cast<int>(count));
    if (!m_filterList) {
        HostLog("triggers: no filter list of %u entries is free; the trigger has none\n", count);
        return;
    }
    FilterListSetCount(m_filterList, static_cast<int>(count));
    // Both halves get a starting value first, because each arriving value rewrites its entry with
    // the other half read back from the list.
    for (std::uint32_t i = 0; i < count; ++i) FilterListSetEntry(m_filterList, static_cast<int>(i), 0xFF, 0xFFFF);
    m_filterFill = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* pair = payload + 4 + 16 * i;
        for (std::uintptr_t which = 0; which < 2; ++which) {
            // Packs the entry number and the half into one pointer-sized tag: the member of entry
            // 3 is 3 * 2 + 1 = 7.
            const std::uintptr_t tag = (static_cast<std::uintptr_t>(i) << 1) | which;
            GodAssetRequest(GodIDAt(pair + 8 * which), GodValue::kType, FilterValueArrived, this,
                            reinterpret_cast<void*>(tag));
            // Tested after every request, so the loop ends if the list has gone in the meantime.
            if (!m_filterList) return;
        }
    }
}

int Trigger::FilterValueArrived(GodAsset* record, void* trigger, void* tag) {
    auto* self = static_cast<Trigger*>(trigger);
    GodValue* value = GodAsValue(record);
    // The list may have been freed since the request, or the record may not be a value; either is
    // ignored.
    if (!self->m_filterList || !value) return 1;
    const auto t = reinterpret_cast<std::uintptr_t>(tag);
    const int entry = static_cast<int>(t >> 1);
    // An answer to an older, longer list can name an entry that the present list does not have.
    if (entry >= FilterListCount(self->m_filterList)) return 1;
    std::uint8_t group = FilterListGroup(self->m_filterList, entry);
    std::uint16_t member = FilterListMember(self->m_filterList, entry);
    // Bit 0 of the tag tells the halves apart; the other half keeps what was read above.
    if (t & 1)
        member = static_cast<std::uint16_t>(value->value);
    else
        group = static_cast<std::uint8_t>(value->value);
    FilterListSetEntry(self->m_filterList, entry, group, member);
    self->FilterEntryArrived();
    return 1;
}

void Trigger::FilterEntryArrived() {
    const int count = FilterListCount(m_filterList);
    // Two values belong to each entry, so a list of 3 is sorted at the sixth arrival. Sorting
    // sooner would move entries while pending tags still refer to them by position.
    if (++m_filterFill != 2 * count) return;
    struct Entry {
        std::uint8_t group;
        std::uint16_t member;
    };
    Entry entries[255];
    for (int i = 0; i < count; ++i) entries[i] = {FilterListGroup(m_filterList, i), FilterListMember(m_filterList, i)};
    // Orders by group, then member: (2,5), (1,9), (2,1) becomes (1,9), (2,1), (2,5).
    std::sort(entries, entries + count, [](const Entry& a, const Entry& b) {
        return a.group != b.group ? a.group < b.group : a.member < b.member;
    });
    for (int i = 0; i < count; ++i) FilterListSetEntry(m_filterList, i, entries[i].group, entries[i].member);
}

void Trigger::FreeFilterList() {
    tavimessman::FreeFilterList(m_filterList);
    m_filterList = nullptr;
    // The arrival count belongs to the list and must restart with the next one.
    m_filterFill = 0;
}

// --- Named object, bounds, events ---

int Trigger::NamedObjectArrived(GodAsset* record, void* trigger, void*) {
    if (!record || record->GetType() != GodNamedObject::kType) return 1;
    auto* named = static_cast<GodNamedObject*>(record);
    auto* self = static_cast<Trigger*>(trigger);
    // Makes the named object stand for this trigger. The pointer is stored both as a place source
    // and as an integer target, and FireMessages checks that the two agree before using it.
    named->flags = GodNamedObject::kOwnPlace;
    named->placeObject = self;
    named->target = reinterpret_cast<std::uintptr_t>(self);
    return 1;
}

void Trigger::ForgetNamedObject() {
    if (m_nameId.IsNone()) return;
    GodAsset* asset = GodAssetFind(m_nameId);
    if (!asset || asset->GetType() != GodNamedObject::kType) return;
    auto* named = static_cast<GodNamedObject*>(asset);
    // Clears the object only while it still points here, so a name since taken over by something
    // else is left alone.
    if (named->target != reinterpret_cast<std::uintptr_t>(this)) return;
    named->flags = 0;
    named->placeObject = nullptr;
    named->target = 0;
}

void Trigger::FreeBoundsOverride() {
    MemFreeRaw(m_boundsOverride);
    m_boundsOverride = nullptr;
}

void Trigger::LinkRunningTick(bool on) {
    if (on == m_tickLinked) return;
    if (on) {
        // A failed link leaves the flag false, so a later request tries again.
        m_tickLinked = Link(m_runningTick) == 1;
    } else {
        UnlinkAll(m_runningTick);
        m_tickLinked = false;
    }
}

void Trigger::HandleEvents(const CEventMessage& message) {
    if (m_startGame.Is(message)) {
        // Scripts bound before the game started were only noted as ids; their object is created
        // now.
        if (m_scriptClassId != kNoScript || m_taskId != kNoScript) CreateAIObject(m_scriptClassId, m_taskId);
        // From here on, a newly bound class or task takes effect at once.
        m_triggerFlags |= eFlagGameStarted;
        if (m_startLinked) UnlinkAll(m_startGame);
        m_startLinked = false;
    } else if (m_restartBegin.Is(message)) {
        RestorePosition();
        AIObject* ai = GetAIObject();
        // Remembers the class running at this moment, which script may have changed since the
        // level data set it, so that the restart's end brings that one back. Without a state
        // machine no class is restored; the task id is not touched.
        m_scriptClassId = ai && ai->GetStateMachine() && ai->ScriptClass()
                              ? static_cast<std::uint16_t>(ai->ScriptClass()->id)
                              : kNoScript;
        // Must follow the lines above, which still read the object.
        DestroyAIObject();
        CCESSPoolManager::RemoveTracker(this);
        // The flags are 64 bits wide; the cast makes the complement keep the upper ones.
        m_triggerFlags &= ~static_cast<std::uint64_t>(eFlagNoProximity);
        // The high half holds the icon from level data, so an icon changed during play is undone.
        SetActionIcon(m_actionIcon >> 4);
    } else if (m_restartEnd.Is(message)) {
        if (m_scriptClassId != kNoScript || m_taskId != kNoScript) CreateAIObject(m_scriptClassId, m_taskId);
    }
}

// --- Script identity ---

AIObject* Trigger::GetAIObject() const { return m_aiObject ? AIObject::Resolve(m_aiObject) : nullptr; }

void Trigger::CreateAIObject(std::uint16_t classId, std::uint16_t taskId) {
    // A trigger owns at most one script object, so the old one goes before another is taken.
    DestroyAIObject();
    AIObject* ai = AIObject::Resolve(AIObject::Create());
    if (!ai) {
        HostLog("triggers: no AI object is free for a trigger\n");
        return;
    }
    // The handle is stored before any script starts, so GetAIObject already finds the object
    // during SetStateMachine.
    m_aiObject = ai->m_handle;
    ai->SetOwner(this, eAIOwnerTrigger);
    if (classId != kNoScript) ai->SetStateMachine(classId, true);
    // Resolved again through the handle, because the object may no longer exist after the class
    // was started.
    if (taskId != kNoScript && GetAIObject()) GetAIObject()->SetTask(taskId, true);
}

void Trigger::DestroyAIObject() {
    if (AIObject* ai = GetAIObject()) ai->Destroy();
    m_aiObject = 0;
}

// Keeps the low 16 bits of the id. Until the game has started that is all; the start event then
// creates the object from it.
void Trigger::SetScriptClass(std::uint32_t id) {
    m_scriptClassId = static_cast<std::uint16_t>(id);
    if (!(m_triggerFlags & eFlagGameStarted)) return;
    // Created without scripts, since the next line starts the class; passing the id here would
    // start it twice.
    if (!GetAIObject()) CreateAIObject(kNoScript, kNoScript);
    if (AIObject* ai = GetAIObject()) ai->SetStateMachine(m_scriptClassId, true);
}

void Trigger::SetScriptTask(std::uint32_t id) {
    m_taskId = static_cast<std::uint16_t>(id);
    if (!(m_triggerFlags & eFlagGameStarted)) return;
    if (!GetAIObject()) CreateAIObject(kNoScript, kNoScript);
    // Sets the task on the existing object, so a running script class is not torn down for it.
    if (AIObject* ai = GetAIObject()) ai->SetTask(m_taskId, true);
}

void Trigger::SetScriptClass(Trigger* trigger, std::uint32_t classId) {
    if (trigger) trigger->SetScriptClass(classId);
}

void Trigger::SetScriptTask(Trigger* trigger, std::uint32_t taskId) {
    if (trigger) trigger->SetScriptTask(taskId);
}

// --- Entering and leaving ---

std::uint32_t Trigger::EntityClass(const GameEntity* entity) { return entity ? entity->KindWord() & kTriggerClassMask : 0; }

bool Trigger::DrivenByPlayer(GameEntity* vehicle) {
    // The driver lookup is an optional service; without it there is no driver to examine.
    GameEntity* driver = GetTriggerServices().vehicleDriver ? GetTriggerServices().vehicleDriver(vehicle) : nullptr;
    return EntityClass(driver) == eTriggerClassPlayer;
}

void Trigger::OnEnter(GameEntity* entity) {
    // Stays -1 for classes that have no entry list, and MessageListAt then gives null.
    int slot = -1;
    switch (EntityClass(entity)) {
        case eTriggerClassPlayer: slot = eListPlayerEnter; break;
        case eTriggerClassSoldier:
        case eTriggerClassDog: slot = eListCharacterEnter; break;
        case eTriggerClassVehicle:
        case eTriggerClassTank:
            // A vehicle driven by the player posts nothing here; other vehicles count as
            // characters.
            if (!DrivenByPlayer(entity)) slot = eListCharacterEnter;
            break;
        case eTriggerClassAnimatedBG:
        case eTriggerClassSimpleMechanic:
        case eTriggerClassGimp: slot = eListSceneryEnter; break;
        default: break;
    }
    if (const MessageList* list = MessageListAt(slot)) FireMessages(list, entity);
}

// Mirrors OnEnter, except that scenery classes have no leave list and so post nothing.
void Trigger::OnLeave(GameEntity* entity) {
    int slot = -1;
    switch (EntityClass(entity)) {
        case eTriggerClassPlayer: slot = eListPlayerLeave; break;
        case eTriggerClassSoldier:
        case eTriggerClassDog: slot = eListCharacterLeave; break;
        case eTriggerClassVehicle:
        case eTriggerClassTank:
            if (!DrivenByPlayer(entity)) slot = eListCharacterLeave;
            break;
        default: break;
    }
    if (const MessageList* list = MessageListAt(slot)) FireMessages(list, entity);
}

void Trigger::OnEntityEvent() {
    if (const MessageList* list = MessageListAt(eListEntityEvent)) FireMessages(list, nullptr);
}

void Trigger::OnProximityEvent(GameEntity* entity) {
    if (EntityClass(entity) != eTriggerClassPlayer) return;
    // The player is checked but not passed on, so these messages carry no subject. With addressing
    // on and no target id, they are therefore not posted.
    if (const MessageList* list = MessageListAt(eListUse)) FireMessages(list, nullptr);
}

// Does nothing in the base; subclasses such as the stream triggers override it to act on entry.
void Trigger::OnEnterReaction(GameEntity*) {}

// Posts a list in one of three ways: with no particular target when addressing is off, to the
// named target when an id is set, or to the entity itself when addressing is on without an id.
void Trigger::FireMessages(const MessageList* list, GameEntity* entity) {
    if (!list) return;
    AIObject* subject = entity ? entity->GetAIObject() : nullptr;
    AIObject* target = nullptr;
    if (m_triggerFlags & eFlagAddressed) {
        if (!m_targetId.IsNone()) {
            // Only a target that has arrived and stands for something live
            // gets the messages; any other addressed post goes nowhere.
            GodAsset* asset = GodAssetFind(m_targetId);
            if (!asset || asset->GetType() != GodNamedObject::kType) return;
            auto* named = static_cast<GodNamedObject*>(asset);
            if (named->flags & GodNamedObject::kEntity) {
                // An entity target is stored as a handle, so one that no longer resolves gives
                // null and the post is dropped.
                GameEntity* e = EntityFromHandleValue(static_cast<EntityHandle>(named->target));
                target = e ? e->GetAIObject() : nullptr;
            } else if (named->flags == GodNamedObject::kOwnPlace && named->target) {
                auto* t = reinterpret_cast<Trigger*>(named->target);
                // The integer target is used as a trigger only if the place source stored beside
                // it is that same trigger.
                if (named->placeObject != static_cast<GodPlaceSource*>(t)) return;
                target = t->GetAIObject();
            }
            if (!target) return;
        } else {
            target = subject;
            if (!target) return;
        }
    }
    // The end marker may be missing from a full list, so the slot count bounds the loop as well.
    for (int i = 0; i < kMessageListEntries && list->messages[i] != kMessageListEnd; ++i) {
        const ScriptCell argument = IntToCell(list->params[i]);
        tavimessman::PostMessageByIndex(list->messages[i], target, this, subject, &argument, 1, true, false);
    }
}

// Takes its target from the caller and ignores the trigger's addressing flag and target id.
void Trigger::SendMessageList(Trigger* source, const MessageList* list, GameEntity* subject, AIObject* target) {
    if (!list) return;
    AIObject* subjectObject = subject ? subject->GetAIObject() : nullptr;
    for (int i = 0; i < kMessageListEntries && list->messages[i] != kMessageListEnd; ++i) {
        const ScriptCell argument = IntToCell(list->params[i]);
        tavimessman::PostMessageByIndex(list->messages[i], target, source, subjectObject, &argument, 1, true, false);
    }
}

// --- Volume and view tests ---

bool Trigger::Contains(const RwV3d& point) const {
    // Before a placement arrives the matrix is only the identity, so nothing counts as inside.
    if (!(m_triggerFlags & eFlagPlaced)) return false;
    if (m_volume.kind == eTriggerSphere) {
        const RwV3d d{point.x - m_volume.matrix.pos.x, point.y - m_volume.matrix.pos.y, point.z - m_volume.matrix.pos.z};
        // A sphere needs no rotation, so the distance is compared in world space. The test is
        // strict: a point exactly on the surface is outside.
        return std::sqrt(Dot(d, d)) < m_volume.a;
    }
    // The other shapes are tested in the trigger's own space, where their axes line up with x, y
    // and z.
    RwMatrix inverse;
    RwMatrixInvert(&inverse, &m_volume.matrix);
    RwV3d p;
    RwV3dTransformPoint(&p, &point, &inverse);
    // `a` is the radius and `b` half the height along local y. With a = 2 and b = 1, local (1,
    // 0.5, 1) is inside, since 1 + 1 < 4 and 0.5 < 1.
    if (m_volume.kind == eTriggerCylinder) return p.x * p.x + p.z * p.z < m_volume.a * m_volume.a && -m_volume.b < p.y && p.y < m_volume.b;
    if (m_volume.kind == eTriggerBox)
        return -m_volume.a < p.x && p.x < m_volume.a && -m_volume.b < p.y && p.y < m_volume.b && -m_volume.c < p.z &&
               p.z < m_volume.c;
    return false;
}

int Trigger::IsViewAlongFacing(const RwMatrix* view) const {
    // A trigger without this limit, or a call without a view, passes the test.
    if (!(m_triggerFlags & eFlagViewAlongFacing) || !view) return 1;
    // Compares the view direction with the trigger's own facing; where the viewer stands plays no
    // part.
    return WithinHalfAngles(view->at, m_volume.matrix.at, m_volume.matrix.right, m_volume.matrix.up, m_facingCosH, m_facingCosV) ? 1 : 0;
}

int Trigger::IsInViewCone(const RwMatrix* view) const {
    if (!(m_triggerFlags & eFlagInViewCone) || !view) return 1;
    // Here the axis runs from the viewer to the trigger's centre, so the test asks whether the
    // viewer is looking towards it.
    const RwV3d d = Normalised(RwV3d{m_volume.matrix.pos.x - view->pos.x, m_volume.matrix.pos.y - view->pos.y,
                                     m_volume.matrix.pos.z - view->pos.z});
    const RwV3d w{0.0f, 1.0f, 0.0f};
    // The cross product with world up gives a horizontal side vector at right angles to that axis.
    const RwV3d s = rwmath::Cross(w, d);
    return WithinHalfAngles(view->at, d, s, w, m_facingCosH, m_facingCosV) ? 1 : 0;
}

bool Trigger::RandomPointInVolume(RwV3d* out) const {
    if (!out) return false;
    // A kind not handled below keeps zero extents and so yields the trigger's centre.
    RwV3d e{0.0f, 0.0f, 0.0f};
    if (m_volume.kind == eTriggerSphere) e = RwV3d{m_volume.a, m_volume.a, m_volume.a};
    if (m_volume.kind == eTriggerCylinder) e = RwV3d{m_volume.a, m_volume.b * 0.5f, m_volume.a};
    // The box fields are already half sizes and are halved again, so with a = 4 the local x runs
    // from -2 to 2.
    if (m_volume.kind == eTriggerBox) e = RwV3d{m_volume.a * 0.5f, m_volume.b * 0.5f, m_volume.c * 0.5f};
    auto draw = [](float extent) {
        // Scales the random number by 2^-31 into the range 0 to 1. With extent 4, u = 0.25 gives
        // -4 + 8 * 0.25 = -2.
        const float u = static_cast<float>(RpRandom()) * (1.0f / 2147483648.0f);
        return -extent + 2.0f * extent * u;
    };
    RwV3d local;
    local.x = draw(e.x);
    local.y = draw(e.y);
    local.z = draw(e.z);
    // The point was drawn in local space; the matrix applies the trigger's rotation and position.
    RwV3dTransformPoint(out, &local, &m_volume.matrix);
    return true;
}

// --- Moving by script ---

void Trigger::SetPosition(float x, float y, float z) {
    // Undoes an earlier move first, so the record below holds the original position and not the
    // last scripted one, and no second record is taken.
    RestorePosition();
    if (MovedTriggerRecord* record = MovedTriggerAlloc()) {
        record->slot = m_proximitySlot;
        record->x = m_volume.matrix.pos.x;
        record->y = m_volume.matrix.pos.y;
        record->z = m_volume.matrix.pos.z;
        m_triggerFlags |= eFlagMoved;
    } else {
        // The move still happens, but with the moved flag clear RestorePosition will leave the
        // trigger where it is.
        HostLog("triggers: no moved-trigger record is free; trigger %d moves without a way back\n", m_proximitySlot);
    }
    m_volume.matrix.pos = RwV3d{x, y, z};
    // The position was written directly into the matrix, so the matrix has to be told that it
    // changed.
    RwMatrixUpdate(&m_volume.matrix);
    ProximityTriggerActivate(this);
}

void Trigger::RestorePosition() {
    if (m_triggerFlags & eFlagMoved) {
        if (MovedTriggerRecord* record = MovedTriggerFind(m_proximitySlot)) {
            m_volume.matrix.pos = RwV3d{record->x, record->y, record->z};
            // The copy keeps the source apart from the matrix being written.
            RwMatrix copy = m_volume.matrix;
            RwMatrixOrthoNormalize(&m_volume.matrix, &copy);
            RwMatrixOptimize(&m_volume.matrix, nullptr);
            ProximityTriggerActivate(this);
            MovedTriggerFree(record);
        }
    }
    // Cleared even when no record was found, so the trigger does not keep looking for one.
    m_triggerFlags &= ~static_cast<std::uint64_t>(eFlagMoved);
}

// --- References ---

void Trigger::LinkRef(TriggerRef* ref) {
    // Pushes at the front of a doubly linked list. SetLinks takes next, then previous.
    ref->SetLinks(m_refs, nullptr);
    // The old head keeps its next and gains the new reference as previous; this must happen before
    // m_refs moves on.
    if (m_refs) m_refs->SetLinks(m_refs->Next(), ref);
    m_refs = ref;
}

void Trigger::UnlinkRef(TriggerRef* ref) {
    // Both neighbours are read first, since each is then relinked past this reference.
    TriggerRef* next = ref->Next();
    TriggerRef* previous = ref->Previous();
    if (previous)
        previous->SetLinks(next, previous->Previous());
    else if (m_refs == ref)
        m_refs = next;
    // The follower keeps its own next and takes over the removed reference's previous, which is
    // null when the head was removed.
    if (next) next->SetLinks(next->Next(), previous);
}

// Completes attributes 13 and 14 once their script record has arrived. The record's type decides
// between class (10) and task (12), and a null record binds nothing.
int GodScriptFileBindTrigger(GodAsset* record, void* user1, void*) {
    if (!record) return 1;
    auto* trigger = static_cast<Trigger*>(user1);
    int t = record->GetType();
    if (t == 10) Trigger::SetScriptClass(trigger, static_cast<GodScriptFile*>(record)->fileId);
    if (t == 12) Trigger::SetScriptTask(trigger, static_cast<GodScriptFile*>(record)->fileId);
    return 1;
}
