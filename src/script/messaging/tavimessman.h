#pragma once
// The named-message manager: the messages in flight and their argument
// blocks, the registrations of receivers per message index, the filter
// lists triggers attach to AI objects, the posting entry points, and the
// delivery of one message (the action queue decides when).
//
// Messages, registrations and the queue belong to the main thread. A post
// from any other thread (the loader's) is kept in the message inbox and
// becomes a real post at the start of the next queue tick.
//
// A message index is valid when the loaded image's table has a message of
// that index below the 1350 chains; posting or registering any other index
// does nothing. When a pool or the handle table is exhausted a post or a
// registration does nothing and answers none.

#include "core/fixed_pool.h"
#include "script/objects/handle_table.h"
#include "script/messaging/message_registration.h"
#include "script/vm/script_cell.h"
#include "script/messaging/script_message.h"

#include <cstdint>

class AIObject;
class ScriptObject;
class Trigger;

class tavimessman {
public:
    static constexpr int kChains = 1350;
    static constexpr int kNoRegistration = -1;

    // Module start hook: the six pools, every chain empty, no delivery.
    static void Start();
    // Module clear hook: every registration dropped.
    static void Clear();
    // Module stop hook: every registration dropped, the pools destroyed.
    static void Stop();
    static bool HasIndex();

    static bool IsMessageIndex(int index);

    // Posts a message by name or index. The target is the AI object it is
    // for (none: a broadcast to the registrations of its index); the
    // trigger gives its proximity slot; up to the definition's argument
    // count of cells are copied from args (argCount of them at most), the
    // rest are 0. inCurrentPass and atFront choose its place in the queue.
    // The message's handle, or 0 when nothing was queued (also for a post
    // kept in the inbox).
    static ObjectHandle PostMessage(const char* name, AIObject* target, Trigger* trigger, AIObject* subject,
                                    const ScriptCell* args, int argCount, bool inCurrentPass, bool atFront);
    static ObjectHandle PostMessageByIndex(int index, AIObject* target, Trigger* trigger, AIObject* subject,
                                           const ScriptCell* args, int argCount, bool inCurrentPass, bool atFront);

    // A message record with its handle (kind 6) and argument block, not yet
    // queued; 0 for an invalid index or an exhausted pool.
    static ObjectHandle BuildMessage(int index, ObjectHandle target, ObjectHandle source, int triggerSlot,
                                     ObjectHandle subject, bool broadcast, const ScriptCell* args, int argCount);
    static ScriptMessage* ResolveMessage(ObjectHandle handle);
    // Frees the argument block, the handle and the record; a handle that is
    // no longer live frees nothing.
    static void FreeMessage(ObjectHandle handle);
    // A block of n cells (1-10): the small pool for up to 3 while it has
    // one, else the large pool; null when neither can give one.
    static ScriptCell* AllocArgs(int n);
    static void FreeArgs(ScriptCell* block);

    // Registrations; each answers its index, or kNoRegistration.
    // A state machine's handler; with the entry's purge flag set, queued
    // targeted messages of the index for the machine's AI object go first.
    static int RegisterScriptHandler(ScriptObject* stateMachine, void* stateRecord, const unsigned char* handlerRecord,
                                     int messageIndex, int matchParam, int filterMode);
    // A waiting task.
    static int RegisterObject(ScriptObject* task, int messageIndex, int matchParam, int filterMode);
    // A function of game code; its user data is its trigger for filter
    // tests 2 and 4.
    static int RegisterCallback(void* userData, MessageCallback callback, int messageIndex, int matchParam,
                                int filterMode);
    // Removes a registration; while its own message is being delivered it
    // is only marked and the sweep after the pass removes it. A free or
    // foreign index removes nothing.
    static void Unregister(int registration);
    static void UnregisterAll();
    static MessageRegistration* GetRegistration(int registration);
    static int RegistrationIndex(const MessageRegistration* registration);
    // The newest registration of a message index; kNoRegistration when none.
    static int ChainHead(int messageIndex);
    // The index whose registrations are being walked; -1 when none.
    static int DeliveryIndex();

    // Filter list blocks: the small pool for up to 3 entries while it has
    // one, else the large (up to 11); null when none fits.
    static std::uint8_t* AllocFilterList(int count);
    static void FreeFilterList(std::uint8_t* list);
    // The entries a list's block has room for.
    static int FilterListRoom(const std::uint8_t* list);

    // Delivery of one message, by the action queue.
    static void Deliver(ScriptMessage* message);
    static void DeliverToTarget(ScriptMessage* message);
    static void Broadcast(ScriptMessage* message);
    static bool PassesFilter(AIObject* source, Trigger* trigger, void* subject, const MessageRegistration* registration);
    static void Dispatch(ScriptMessage* message, MessageRegistration* registration);
    static void Sweep(int messageIndex);

    static const FixedPool& MessagePool();
    static const FixedPool& ArgsSmallPool();
    static const FixedPool& ArgsLargePool();
    static const FixedPool& RegistrationPool();
    static const FixedPool& FilterListSmallPool();
    static const FixedPool& FilterListLargePool();
};
