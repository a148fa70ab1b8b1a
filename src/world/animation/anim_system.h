#pragma once
// The animation objects' system: three fixed pools of AnimObjects by kind
// (4 play slots × 128 objects, 8 × 16, 96 × 34), the 178-entry handle table
// through which entities hold them, the table of event listeners and the
// module hooks that make and destroy all of it.

#include <cstdint>

class AnimObject;
class GameEntity;
struct AnimPlaySlot;

// Index (1 to 178) of the handle table entry in the low half, the serial
// current when the object was made in the high half; 0 is none.
using AnimObjectHandle = std::uint32_t;

constexpr int kAnimObjectKinds = 3;
constexpr int kAnimObjectHandleEntries = 178;

struct AnimObjectKind {
    int playSlots;
    int objects;
};
constexpr AnimObjectKind kAnimObjectKindTable[kAnimObjectKinds] = {{4, 128}, {8, 16}, {96, 34}};

// The listener receives the event id, its four data words (or none), the
// object's owner, the play slot (or none) and the object.
using AnimListener = void (*)(std::int32_t id, const std::uint32_t* data, GameEntity* owner, AnimPlaySlot* slot,
                              AnimObject* object);
constexpr int kAnimListenerEntries = 4;

// Module hooks.
void AnimSystemStart();
void AnimSystemRestart();
void AnimSystemStop();

// A new object of the kind; 0 when its pool is exhausted (no handle table
// entry is taken then) or the kind is not 0 to 2.
AnimObjectHandle AnimObjectCreate(int kind);
void AnimObjectRelease(AnimObjectHandle handle);
// None for a stale handle or one whose entry holds another.
AnimObject* AnimObjectFromHandle(AnimObjectHandle handle);
// Objects in use in a kind's pool; its free entries.
int AnimObjectsInUse(int kind);
int AnimObjectPoolFree(int kind);

// Replaces the listener of the same id, or takes the first free entry (a
// listener for any id, -1, only the fourth); false when none is free.
bool AddAnimListener(std::int32_t id, AnimListener listener);
void ResetAnimListeners();
// The first listener (table order) for the id or for any; none when none.
AnimListener AnimListenerFor(std::int32_t id);
// The listener the system registers: the owner's OnAnimationEvent.
void AnimEntityEventListener(std::int32_t id, const std::uint32_t* data, GameEntity* owner, AnimPlaySlot* slot,
                             AnimObject* object);

// True when a used play slot of any object (handle table order) plays the
// key; with mark the first such slot gets the bank-replaced flag.
bool AnimPlayingFlag(std::uint32_t key, bool mark);
// Stops every play slot whose clip lies in the memory [begin, end): a bank
// there is about to be replaced. Returns the number stopped.
int AnimStopPlaysFrom(const void* begin, const void* end);

// The serial that the next play handle takes.
std::uint32_t AnimNextPlaySerial();
