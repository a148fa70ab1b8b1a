#pragma once
// The object handle table of the script run-time: every run-time object
// (performance players, state machines, tasks, AI objects, service-list
// entries, queued messages) is named by a 32-bit handle, generation in the
// high half and slot in the low half of a 5188-slot table. A handle whose
// object was freed resolves to null, so stale references are harmless.

#include <cstdint>

using ObjectHandle = std::uint32_t;

enum HandleKind : std::uint8_t {
    eHandleNone = 0,
    eHandlePObject = 1,
    eHandleStateMachine = 2,
    eHandleTask = 3,
    eHandleAIObject = 4,
    eHandleSchedEntry = 5,
    eHandleMessage = 6,
};

constexpr int kHandleSlots = 5188;

// How freeing a handle of kinds 1-4 destroys its object; installed by the
// module that owns the kind. A kind without one is only unslotted.
using HandleReleaseFunction = void (*)(void* object);
void SetHandleRelease(HandleKind kind, HandleReleaseFunction release);

// A new handle for the object, or 0 when every slot is taken ("Out of
// Handles!" is reported and nothing is written).
ObjectHandle AllocHandle(void* object, HandleKind kind);
// Destroys the object of a kind 1-4 handle, then frees its slot. A handle
// that is not live (0, stale, or naming a free slot) frees nothing.
void FreeHandle(ObjectHandle handle);
// The object, or null for 0 or a stale handle.
void* ResolveHandle(ObjectHandle handle);
// As ResolveHandle, and null too when the slot holds another kind: handles
// that scripts pass are resolved this way.
void* ResolveHandleAs(ObjectHandle handle, HandleKind kind);
HandleKind HandleKindOf(ObjectHandle handle);
void SetHandleSlot(ObjectHandle handle, void* object, HandleKind kind);

int HandlesInUse();
// The generation the next allocation uses.
std::uint32_t HandleGeneration();

// Module hooks: start and restart empty the table (generation 1); stop
// only reports.
void HandleTableStart();
void HandleTableClear();
void HandleTableStop();
