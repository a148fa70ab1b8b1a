#pragma once
// How level-object classes are created and registered. Every class takes
// its memory from the level's pre-allocated instance block and is built
// there; when the block has no room the object is not built at all and the
// command stream goes on without it. The size a class registers is the
// larger of its console size and its host size, rounded up to 64, so the
// pre-allocation sums give every host object the room it needs.

#include "core/host_log.h"
#include "framework/behavior_registry.h"
#include "framework/instance_registry.h"

#include <cstdint>
#include <new>

template <class T>
constexpr std::uint32_t LevelObjectSize() {
    constexpr std::uint32_t host = static_cast<std::uint32_t>(sizeof(T));
    return RoundUpTo64(T::kConsoleSize > host ? T::kConsoleSize : host);
}

template <class T>
CBehavior* CreateLevelObject(const AttributePacket& packet) {
    void* memory = AllocateInstanceMemory(LevelObjectSize<T>());
    if (!memory) {
        const char* name = packet.ClassName();
        HostLog("level objects: no room left in the instance block for a %s; not created\n", name ? name : T::kClassName);
        return nullptr;
    }
    return static_cast<CBehavior*>(new (memory) T());
}

// Registers T under its class name. False when the name was taken by a
// class registered with less room than T needs (the caller treats that as
// a broken build).
template <class T>
bool RegisterLevelObjectClass() {
    RegisterBehaviorClass(T::kClassName, &CreateLevelObject<T>, LevelObjectSize<T>(), true);
    const BehaviorClassInfo* info = FindBehaviorClass(T::kClassName);
    return info && info->size >= LevelObjectSize<T>();
}
