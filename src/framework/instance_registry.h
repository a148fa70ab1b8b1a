#pragma once
// The instance registry (level objects by InstanceId) and the pre-allocated
// instance blocks that hold the level's objects.

#include "framework/instance_id.h"

#include <cstdint>

class CBehavior;

// Writes the id into the instance and registers it; an instance already
// registered under that id is destroyed first. False (and the instance
// destroyed) when the registry has no memory left.
bool InstanceRegistryInsert(CBehavior* instance, const InstanceId& id);
CBehavior* InstanceRegistryFind(const InstanceId& id);
// Takes the instance out when it is the one registered under its id.
void InstanceRegistryRemove(CBehavior* instance);
// Destroys every instance, persistent or not.
void InstanceRegistryClear();
// Destroys every instance without the persistent bit, in id order.
void DeleteNonPersistentInstances();
int InstanceRegistryCount();

// One pre-allocated block of level objects: its usable part starts at the
// first 64-byte boundary of the allocation.
struct InstanceBlock {
    void* allocation;
    std::uint8_t* start;
    std::uint8_t* cursor;
    std::uint8_t* end;
    std::int32_t handedOut;
};

// Allocates a block of `bytes` usable bytes and makes it the current one;
// false when the memory cannot be had.
bool PreallocateInstanceBlock(std::uint64_t bytes);
// Memory from the current block; none when there is no block, it is full,
// or size is not a multiple of 64. Never handed back to the block.
void* AllocateInstanceMemory(std::uint32_t size);
// Frees every block, oldest first; instances still living in them are
// destroyed before.
void FreeInstanceBlocks();
bool InstanceBlockContains(const void* p);
int InstanceBlockCount();
const InstanceBlock* CurrentInstanceBlock();

// Called by the create command after each creation.
using InstanceCreationHook = void (*)(CBehavior* instance);
void SetInstanceCreationHook(InstanceCreationHook hook);
InstanceCreationHook GetInstanceCreationHook();
