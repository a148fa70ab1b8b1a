/*
 * Turns posts into pooled message records, links receivers into one chain per message index, and
 * delivers a message to them. A post hands its record's handle to ScriptActionQueue; Deliver later
 * sends the record to one AI object or walks the chain of its index, where PassesFilter decides
 * for broadcasts. While a walk runs, g_deliveryIndex makes Unregister mark instead of unlink, and
 * Sweep completes the removals afterwards. g_dropEpoch tells a walk that UnregisterAll emptied the
 * chains under it. Registering needs Start to have run, since the chain heads exist from then
 * until Stop.
 */
#include "script/messaging/tavimessman.h"

#include "core/heap_layer.h"
#include "platform/kernel/kernel.h"
#include "script/objects/ai_object.h"
#include "script/objects/filter_list.h"
#include "script/messaging/message_inbox.h"
#include "script/messaging/message_trigger_services.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/objects/script_object.h"

#include <cstring>

namespace {

// Each head is a 16-bit pool index, so 1350 chains take 2700 bytes. The factor 2 has to follow the
// type of g_chainHeads, and the registration pool (4500 entries) has to stay within the range of
// that type.
constexpr int kChainBytes = tavimessman::kChains * 2;
constexpr int kSmallArgsCells = 3;
constexpr int kSmallArgsBytes = 16;
constexpr int kLargeArgsBytes = 40;
constexpr int kFilterSmallBytes = kFilterListHeaderBytes + kFilterListSmallEntries * kFilterEntryBytes;
constexpr int kFilterLargeBytes = kFilterListHeaderBytes + kFilterListLargeEntries * kFilterEntryBytes;
// The purge flag of a state's 8-byte handler entry.
constexpr int kHandlerPurgeByte = 6;

// The message manager's fixed pools and chains: one for the program, reached through free calls of every area.
FixedPool g_messagePool;
FixedPool g_argsSmallPool;
FixedPool g_argsLargePool;
FixedPool g_registrationPool;
FixedPool g_filterSmallPool;
FixedPool g_filterLargePool;
// Head of each message index's chain as an index into g_registrationPool, -1 for an empty chain.
// It is null before Start and after Stop, and the functions that walk or extend a chain test for
// that first.
std::int16_t* g_chainHeads = nullptr;
// Set for the length of a pass and -1 otherwise. Unregister compares it with a registration's own
// index to decide between marking and unlinking.
int g_deliveryIndex = -1;
// Counts UnregisterAll runs, so that a walk whose dispatch dropped every
// registration stops instead of following freed links.
std::uint32_t g_dropEpoch = 0;
int g_mainThread = -1;

// Before Start has recorded a thread id, every caller counts as the main thread.
bool OnMainThread() { return g_mainThread < 0 || GetThreadId() == g_mainThread; }

// Checks the range but not whether the entry is in use, so a freed entry is returned too. Callers
// that take an index from outside test its kind as well.
MessageRegistration* Registration(int index) {
    if (index < 0 || index >= g_registrationPool.Capacity()) return nullptr;
    return static_cast<MessageRegistration*>(g_registrationPool.At(index));
}

// The kind is cleared before the entry goes back, because Unregister and GetRegistration recognise
// a stale index by it.
void Release(MessageRegistration* r) {
    r->kind = eRegistrationFree;
    g_registrationPool.Free(r);
}

// Takes a registration out of its doubly linked chain. With 7 -> 4 -> 2, removing 4 makes 7 point
// to 2 and 2 point back to 7; removing 7, which has no predecessor, makes 4 the head and gives it
// chainPrev -1.
void Unlink(MessageRegistration* r) {
    if (r->chainPrev >= 0)
        Registration(r->chainPrev)->chainNext = r->chainNext;
    else
        g_chainHeads[r->messageIndex] = r->chainNext;
    if (r->chainNext >= 0) Registration(r->chainNext)->chainPrev = r->chainPrev;
}

// Allocates a registration and links it at the head of its chain; the caller then fills in the
// owner or callback. With a chain 4 -> 2 and new entry 9 the result is 9 -> 4 -> 2. Null means
// that nothing was linked, so callers have nothing to undo.
MessageRegistration* NewRegistration(int messageIndex, std::uint8_t kind, int matchParam, int filterMode) {
    if (!g_chainHeads || !tavimessman::IsMessageIndex(messageIndex)) return nullptr;
    auto* r = static_cast<MessageRegistration*>(g_registrationPool.Alloc());
    if (!r) return nullptr;
    *r = MessageRegistration{};
    // Links are set to -1 explicitly because the zeroed value 0 is a valid pool index.
    r->objectNext = -1;
    r->shadowed = -1;
    r->messageIndex = messageIndex;
    // Both parameters keep their low 8 bits only: a filterMode of 0x123 is stored as 0x23.
    r->matchParam = static_cast<std::uint8_t>(matchParam);
    r->filterMode = static_cast<std::uint8_t>(filterMode);
    r->kind = kind;
    // Newest first.
    auto index = static_cast<std::int16_t>(g_registrationPool.IndexOf(r));
    r->chainPrev = -1;
    r->chainNext = g_chainHeads[messageIndex];
    if (r->chainNext >= 0) Registration(r->chainNext)->chainPrev = index;
    g_chainHeads[messageIndex] = index;
    return r;
}

int IndexOrNone(const MessageRegistration* r) {
    return r ? static_cast<int>(g_registrationPool.IndexOf(r)) : tavimessman::kNoRegistration;
}

int MessageIndexOf(const ScriptMessage* message) { return message->index; }

// The definition of the image now loaded; false when that image has no
// such message or one of another size (the message is then not delivered).
bool RefreshDefinition(ScriptMessage* message) {
    // The record may have waited in the queue while another image was loaded, so the definition is
    // looked up again by index. The counts must agree because the argument block was sized and
    // filled for the old definition.
    const ScriptMessageDef* def = tavimessman::IsMessageIndex(message->index) ? GetScriptMessageDef(message->index) : nullptr;
    if (!def || def->argCount != message->argCount) return false;
    message->definition = def;
    return true;
}

// The AI object a registration's owner acts for; null for callbacks and
// for owners that are gone.
AIObject* Registrant(const MessageRegistration* r) {
    // The kind of registration decides which kind of handle its owner must be; a handle that no
    // longer resolves to that kind gives null.
    HandleKind kind = r->kind == eRegistrationHandler ? eHandleStateMachine
                      : r->kind == eRegistrationTask  ? eHandleTask
                                                      : eHandleNone;
    if (kind == eHandleNone) return nullptr;
    ScriptObject* owner = ResolveScriptObject(r->owner, kind);
    return owner ? owner->GetAIObject() : nullptr;
}

bool OwnedByTrigger(const AIObject* object) { return object && object->GetOwnerKind() == eAIOwnerTrigger; }

Trigger* OwnerTrigger(const AIObject* object) { return object ? object->GetOwnerTrigger() : nullptr; }

// Messages store handles instead of pointers, so an object that ends while the message waits is
// noticed when the handle is resolved at delivery.
ObjectHandle HandleOf(const AIObject* object) { return object ? object->m_handle : 0; }

void DestroyPools() {
    g_messagePool.Destroy(true);
    g_argsSmallPool.Destroy(true);
    g_argsLargePool.Destroy(true);
    g_registrationPool.Destroy(true);
    g_filterSmallPool.Destroy(true);
    g_filterLargePool.Destroy(true);
}

}  // namespace

void tavimessman::Start() {
    g_mainThread = GetThreadId();
    g_messagePool.Create(1000, sizeof(ScriptMessage), "tavimessman::m_messagePool", 8, false);
    g_argsSmallPool.Create(200, kSmallArgsBytes, "m_messageArgsSmallPool", 4, false);
    g_argsLargePool.Create(200, kLargeArgsBytes, "m_messageArgsLargePool", 4, false);
    g_registrationPool.Create(4500, sizeof(MessageRegistration), "m_registrationPool", 8, false);
    g_filterSmallPool.Create(1000, kFilterSmallBytes, "m_filterListSmallPool", 4, false);
    g_filterLargePool.Create(250, kFilterLargeBytes, "m_filterListLargePool", 4, false);
    MemFree(g_chainHeads);
    g_chainHeads = static_cast<std::int16_t*>(MemAlloc(kChainBytes));
    // Filling with 0xFF bytes makes every 16-bit head -1, the mark of an empty chain.
    if (g_chainHeads) std::memset(g_chainHeads, 0xFF, kChainBytes);
    g_deliveryIndex = -1;
    ++g_dropEpoch;
    MessageInbox::Clear();
}

// The pools and the chain array stay, so receivers can register again straight afterwards. Message
// records are not touched here.
void tavimessman::Clear() {
    UnregisterAll();
    g_deliveryIndex = -1;
    MessageInbox::Clear();
}

// The registrations go first because UnregisterAll needs both the chain heads and the registration
// pool to find them.
void tavimessman::Stop() {
    UnregisterAll();
    g_deliveryIndex = -1;
    MemFree(g_chainHeads);
    g_chainHeads = nullptr;
    DestroyPools();
    MessageInbox::Clear();
}

bool tavimessman::HasIndex() { return g_chainHeads != nullptr; }

bool tavimessman::IsMessageIndex(int index) {
    if (index < 0 || index >= kChains) return false;
    const ScriptMessageDef* def = GetScriptMessageDef(index);
    // A record without a place (index -1) is not the message of its position.
    return def && def->index == index;
}

ObjectHandle tavimessman::PostMessage(const char* name, AIObject* target, Trigger* trigger, AIObject* subject,
                                      const ScriptCell* args, int argCount, bool inCurrentPass, bool atFront) {
    if (!name) return 0;
    if (!OnMainThread()) {
        // The name is passed on without a lookup, with -1 as its index. The objects are reduced to
        // handles and a slot number here, so the inbox holds no pointers to them.
        MessageInbox::Put(name, -1, HandleOf(target), TriggerProximitySlot(trigger), HandleOf(subject), args, argCount,
                          inCurrentPass, atFront);
        return 0;
    }
    const ScriptMessageDef* def = FindScriptMessageDef(name);
    if (!def) return 0;
    return PostMessageByIndex(def->index, target, trigger, subject, args, argCount, inCurrentPass, atFront);
}

ObjectHandle tavimessman::PostMessageByIndex(int index, AIObject* target, Trigger* trigger, AIObject* subject,
                                             const ScriptCell* args, int argCount, bool inCurrentPass, bool atFront) {
    if (!OnMainThread()) {
        MessageInbox::Put(nullptr, index, HandleOf(target), TriggerProximitySlot(trigger), HandleOf(subject), args,
                          argCount, inCurrentPass, atFront);
        return 0;
    }
    // Whether this is a broadcast is settled now from the missing target. A target that ends
    // before delivery therefore leaves the message undelivered and does not turn it into a
    // broadcast.
    ObjectHandle message = BuildMessage(index, HandleOf(target), 0, TriggerProximitySlot(trigger), HandleOf(subject),
                                        target == nullptr, args, argCount);
    if (!message) return 0;
    return ScriptActionQueue::Enqueue(0, eActionDeliverMessage, message, inCurrentPass, atFront) ? message : 0;
}

// Acquires the record, the argument block and the handle in that order, and each failure gives
// back what was taken before it. The fields are filled in once nothing more can fail.
ObjectHandle tavimessman::BuildMessage(int index, ObjectHandle target, ObjectHandle source, int triggerSlot,
                                       ObjectHandle subject, bool broadcast, const ScriptCell* args, int argCount) {
    if (!IsMessageIndex(index)) return 0;
    const ScriptMessageDef* def = GetScriptMessageDef(index);
    auto* message = static_cast<ScriptMessage*>(g_messagePool.Alloc());
    if (!message) return 0;
    ScriptCell* block = nullptr;
    int n = def->argCount;
    if (n > 0) {
        block = AllocArgs(n);
        if (!block) {
            g_messagePool.Free(message);
            return 0;
        }
        // As many cells as the poster gave, up to the definition's count.
        int given = args && argCount > 0 ? (argCount < n ? argCount : n) : 0;
        // With a definition of 4 arguments and 2 cells given, cells 0 and 1 are copied and 2 and 3
        // become 0. With 6 given, the last two are ignored. A null args counts as none given.
        for (int i = 0; i < n; ++i) block[i] = i < given ? args[i] : 0;
    }
    ObjectHandle handle = AllocHandle(message, eHandleMessage);
    if (!handle) {
        FreeArgs(block);
        g_messagePool.Free(message);
        return 0;
    }
    message->definition = def;
    message->target = target;
    message->source = source;
    message->subject = subject;
    // A slot outside 0 to kProximityTriggerSlots - 1 is stored as -1, meaning no trigger.
    message->triggerSlot = static_cast<std::int16_t>(triggerSlot >= 0 && triggerSlot < kProximityTriggerSlots ? triggerSlot : -1);
    message->broadcast = broadcast ? 1 : 0;
    message->args = block;
    message->index = index;
    message->argCount = n > 0 ? n : 0;
    return handle;
}

ScriptMessage* tavimessman::ResolveMessage(ObjectHandle handle) {
    return static_cast<ScriptMessage*>(ResolveHandleAs(handle, eHandleMessage));
}

// The handle is resolved first, so freeing the same message twice ends here the second time. It is
// released before the record returns to the pool, so no live handle points at a reusable record.
void tavimessman::FreeMessage(ObjectHandle handle) {
    ScriptMessage* message = ResolveMessage(handle);
    if (!message) return;
    FreeArgs(message->args);
    message->args = nullptr;
    FreeHandle(handle);
    g_messagePool.Free(message);
}

// A request for 2 cells gets a large block when the small pool is empty. The size asked for
// therefore does not tell which pool a block came from, and FreeArgs has to go by its address.
ScriptCell* tavimessman::AllocArgs(int n) {
    if (n <= 0 || n > kScriptMaxMessageArgs) return nullptr;
    void* block = nullptr;
    if (n <= kSmallArgsCells) block = g_argsSmallPool.Alloc();
    if (!block) block = g_argsLargePool.Alloc();
    return static_cast<ScriptCell*>(block);
}

void tavimessman::FreeArgs(ScriptCell* block) {
    if (!block) return;
    if (g_argsSmallPool.Contains(block))
        g_argsSmallPool.Free(block);
    else if (g_argsLargePool.Contains(block))
        g_argsLargePool.Free(block);
}

int tavimessman::RegisterScriptHandler(ScriptObject* stateMachine, void* stateRecord, const unsigned char* handlerRecord,
                                       int messageIndex, int matchParam, int filterMode) {
    // NewRegistration repeats these tests, but they are needed here as well: otherwise the purge
    // below could drop queued messages for an index that cannot be registered.
    if (!stateMachine || !g_chainHeads || !IsMessageIndex(messageIndex)) return kNoRegistration;
    if (handlerRecord && handlerRecord[kHandlerPurgeByte])
        ScriptActionQueue::PurgeForObject(stateMachine->GetAIObject(), messageIndex);
    MessageRegistration* r = NewRegistration(messageIndex, eRegistrationHandler, matchParam, filterMode);
    if (!r) return kNoRegistration;
    r->owner = stateMachine->m_handle;
    r->context = stateRecord;
    r->handlerRecord = handlerRecord;
    return IndexOrNone(r);
}

int tavimessman::RegisterObject(ScriptObject* task, int messageIndex, int matchParam, int filterMode) {
    if (!task) return kNoRegistration;
    MessageRegistration* r = NewRegistration(messageIndex, eRegistrationTask, matchParam, filterMode);
    if (!r) return kNoRegistration;
    r->owner = task->m_handle;
    return IndexOrNone(r);
}

int tavimessman::RegisterCallback(void* userData, MessageCallback callback, int messageIndex, int matchParam,
                                  int filterMode) {
    if (!callback) return kNoRegistration;
    MessageRegistration* r = NewRegistration(messageIndex, eRegistrationCallback, matchParam, filterMode);
    if (!r) return kNoRegistration;
    r->callback = callback;
    r->context = userData;
    return IndexOrNone(r);
}

// Outside a pass over its own index the registration is unlinked and freed at once, even while a
// different index is being delivered. Inside such a pass it must stay linked, because the walk
// still reads its chainNext after the dispatch returns.
void tavimessman::Unregister(int registration) {
    MessageRegistration* r = Registration(registration);
    // A registration already back in the pool has no links to undo.
    if (!r || r->kind == eRegistrationFree) return;
    if (g_deliveryIndex == r->messageIndex) {
        r->flags |= eRegistrationRemovePending;
        return;
    }
    Unlink(r);
    Release(r);
}

// Frees directly without marking, even in the middle of a pass. The raised epoch is what makes the
// interrupted walk stop before it reads a link of a freed entry.
void tavimessman::UnregisterAll() {
    g_deliveryIndex = -1;
    ++g_dropEpoch;
    if (!g_chainHeads) return;
    for (int i = 0; i < kChains; ++i) {
        for (int index = g_chainHeads[i]; index >= 0;) {
            MessageRegistration* r = Registration(index);
            // The link is read before the release, since a freed entry may no longer hold it.
            index = r->chainNext;
            Release(r);
        }
        g_chainHeads[i] = -1;
    }
}

MessageRegistration* tavimessman::GetRegistration(int registration) {
    MessageRegistration* r = Registration(registration);
    return r && r->kind != eRegistrationFree ? r : nullptr;
}

// A record outside the pool, such as the scratch registration of DeliverToTarget, answers
// kNoRegistration, and Unregister then does nothing with it.
int tavimessman::RegistrationIndex(const MessageRegistration* registration) {
    if (!registration || !g_registrationPool.Contains(registration)) return kNoRegistration;
    return IndexOrNone(registration);
}

int tavimessman::ChainHead(int messageIndex) {
    if (!g_chainHeads || messageIndex < 0 || messageIndex >= kChains) return kNoRegistration;
    return g_chainHeads[messageIndex];
}

int tavimessman::DeliveryIndex() { return g_deliveryIndex; }

// Unlike AllocArgs this accepts 0 and gives a block for an empty list.
std::uint8_t* tavimessman::AllocFilterList(int count) {
    if (count < 0 || count > kFilterListLargeEntries) return nullptr;
    void* list = nullptr;
    if (count <= kFilterListSmallEntries) list = g_filterSmallPool.Alloc();
    if (!list) list = g_filterLargePool.Alloc();
    return static_cast<std::uint8_t*>(list);
}

void tavimessman::FreeFilterList(std::uint8_t* list) {
    if (!list) return;
    if (g_filterSmallPool.Contains(list))
        g_filterSmallPool.Free(list);
    else if (g_filterLargePool.Contains(list))
        g_filterLargePool.Free(list);
}

// Goes by the pool that holds the block, not by the count it was requested with: a list of 2
// entries that fell back to the large pool has room for 11.
int tavimessman::FilterListRoom(const std::uint8_t* list) {
    return g_filterSmallPool.Contains(list) ? kFilterListSmallEntries : kFilterListLargeEntries;
}

void tavimessman::Deliver(ScriptMessage* message) {
    if (!message || !RefreshDefinition(message)) return;
    if (!message->broadcast) {
        DeliverToTarget(message);
    } else if (ChainHead(MessageIndexOf(message)) >= 0) {
        Broadcast(message);
    }
}

// Offers the message to the target's state machines first, then to the waiting tasks that belong
// to the target. Tasks are found by walking the whole chain of the index and comparing AI objects;
// handlers and callbacks in the chain are passed over, and filters are not consulted.
void tavimessman::DeliverToTarget(ScriptMessage* message) {
    auto* target = static_cast<AIObject*>(ResolveHandleAs(message->target, eHandleAIObject));
    if (!target || !g_chainHeads) return;
    int index = MessageIndexOf(message);
    // Set before the handlers run, so a registration of this index that they remove is marked and
    // the task walk below can still step over it.
    g_deliveryIndex = index;
    // The state machines fill a registration of their own for the handler
    // they find; it is never linked, so it needs no room in the pool.
    MessageRegistration scratch{};
    scratch.kind = eRegistrationHandler;
    scratch.messageIndex = index;
    scratch.objectNext = scratch.shadowed = scratch.chainNext = scratch.chainPrev = -1;
    ObjectHandle targetHandle = message->target;
    std::uint32_t epoch = g_dropEpoch;
    target->DeliverMessage(message, &scratch);
    // The handlers may have ended the target.
    target = static_cast<AIObject*>(ResolveHandleAs(targetHandle, eHandleAIObject));
    if (target && target->GetCurrentTask() && epoch == g_dropEpoch) {
        for (int i = g_chainHeads[index]; i >= 0;) {
            MessageRegistration* r = Registration(i);
            if (r->kind == eRegistrationTask && !(r->flags & (eRegistrationRemovePending | eRegistrationInactive))) {
                ScriptObject* task = ResolveScriptObject(r->owner, eHandleTask);
                if (task && task->GetAIObject() == target) Dispatch(message, r);
                // This test comes before chainNext is read, because after UnregisterAll the entry
                // r is back in the pool.
                if (epoch != g_dropEpoch) break;
            }
            i = r->chainNext;
        }
    }
    // Has to be reset before Sweep: with the index still set, Unregister would mark the entries
    // again and leave them in the chain.
    g_deliveryIndex = -1;
    Sweep(index);
}

// The sender, subject and trigger are resolved once, before the first dispatch, and the same
// pointers serve every filter test of the walk.
void tavimessman::Broadcast(ScriptMessage* message) {
    auto* source = static_cast<AIObject*>(ResolveHandleAs(message->source, eHandleAIObject));
    void* subject = ResolveHandle(message->subject);
    Trigger* trigger = TriggerOfProximitySlot(message->triggerSlot);
    int index = MessageIndexOf(message);
    g_deliveryIndex = index;
    std::uint32_t epoch = g_dropEpoch;
    // Registrations added by a dispatch sit at the head: not visited now.
    for (int i = g_chainHeads[index]; i >= 0;) {
        MessageRegistration* r = Registration(i);
        if (!(r->flags & (eRegistrationRemovePending | eRegistrationInactive)) &&
            PassesFilter(source, trigger, subject, r)) {
            Dispatch(message, r);
            if (epoch != g_dropEpoch) break;
        }
        i = r->chainNext;
    }
    g_deliveryIndex = -1;
    Sweep(index);
}

// The low four bits of filterMode choose the test and the high four its sense: 0x23 lets through
// what test 3 matches, 0x13 what it does not. Tests outside 2 to 6 let everything through. A test
// that does not apply to this receiver leaves match false, so it rejects under 0x23 and passes
// under 0x13.
bool tavimessman::PassesFilter(AIObject* source, Trigger* trigger, void* subject, const MessageRegistration* r) {
    int test = r->filterMode & 0x0F;
    bool passOnMatch = (r->filterMode >> 4) == 2;
    if (test < 2 || test > 6) return true;
    bool callback = r->kind == eRegistrationCallback;
    AIObject* registrant = Registrant(r);
    auto* userTrigger = callback ? static_cast<Trigger*>(r->context) : nullptr;
    bool match = false;
    switch (test) {
        case 2: {  // shared group
            // The sending AI object's list takes precedence; the trigger's list is used when there
            // is no source. If either side has no list there is no match.
            const std::uint8_t* sent = source ? source->GetFilterList() : TriggerFilterList(trigger);
            const std::uint8_t* mine = callback ? TriggerFilterList(userTrigger)
                                                : (registrant ? registrant->GetFilterList() : nullptr);
            match = sent && mine && FilterListsShareMember(sent, mine, r->matchParam);
            break;
        }
        case 3: {  // sent by the trigger that made me
            if (callback || OwnedByTrigger(registrant)) break;
            Trigger* sender;
            if (source) {
                sender = source->GetOwnerTrigger();
                if (!trigger && !(OwnedByTrigger(source) && sender)) break;
            } else {
                // Without a source object, the proximity trigger itself counts as the sender.
                sender = trigger;
                if (!sender) break;
            }
            match = OwnerTrigger(registrant) == sender;
            break;
        }
        case 4: {  // sent by an entity that I made
            if (!callback && !OwnedByTrigger(registrant)) break;
            // The source must be an object that has an owner trigger without being of the
            // trigger-owned kind, and the message must carry no proximity trigger.
            if (trigger || !source || OwnedByTrigger(source) || !source->GetOwnerTrigger()) break;
            match = source->GetOwnerTrigger() == (callback ? userTrigger : OwnerTrigger(registrant));
            break;
        }
        case 5:  // about me
            match = !callback && subject && subject == static_cast<void*>(registrant);
            break;
        case 6:  // from me
            if (callback) break;
            if (source)
                match = source == registrant;
            else
                match = trigger && OwnedByTrigger(registrant) && OwnerTrigger(registrant) == trigger;
            break;
        default:
            break;
    }
    return passOnMatch ? match : !match;
}

// Owners are resolved again at each dispatch because an earlier receiver in the same pass may have
// ended them. A registration whose owner is gone is skipped and stays in its chain.
void tavimessman::Dispatch(ScriptMessage* message, MessageRegistration* r) {
    switch (r->kind) {
        case eRegistrationHandler:
            if (ScriptObject* machine = ResolveScriptObject(r->owner, eHandleStateMachine))
                machine->HandleMessage(message, r);
            break;
        case eRegistrationTask:
            if (ScriptObject* task = ResolveScriptObject(r->owner, eHandleTask)) {
                // The first argument goes into the return register before the task runs; a message
                // without arguments leaves the register as it was.
                if (message->args) task->SetReturnRegister(message->args[0]);
                task->Run(1, r->context, message);
            }
            break;
        case eRegistrationCallback:
            // A callback ends its own registration by returning 0. During the pass over its index
            // this only marks it, so the walk can go on from it.
            if (r->callback && r->callback(r->context, message) == 0) Unregister(RegistrationIndex(r));
            break;
        default:
            break;
    }
}

// Carries out what was put off during a pass. A pending removal wins over a pending reactivation,
// so an entry with both flags is removed.
void tavimessman::Sweep(int messageIndex) {
    if (!g_chainHeads || messageIndex < 0 || messageIndex >= kChains) return;
    for (int i = g_chainHeads[messageIndex]; i >= 0;) {
        MessageRegistration* r = Registration(i);
        // Read ahead because Unregister below frees the entry.
        i = r->chainNext;
        if (r->flags & eRegistrationRemovePending) {
            Unregister(RegistrationIndex(r));
        } else if (r->flags & eRegistrationReactivate) {
            // A hidden handler whose hider went during the pass is active again.
            r->flags ^= eRegistrationReactivate | eRegistrationInactive;
        }
    }
}

const FixedPool& tavimessman::MessagePool() { return g_messagePool; }
const FixedPool& tavimessman::ArgsSmallPool() { return g_argsSmallPool; }
const FixedPool& tavimessman::ArgsLargePool() { return g_argsLargePool; }
const FixedPool& tavimessman::RegistrationPool() { return g_registrationPool; }
const FixedPool& tavimessman::FilterListSmallPool() { return g_filterSmallPool; }
const FixedPool& tavimessman::FilterListLargePool() { return g_filterLargePool; }
