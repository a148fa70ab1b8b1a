#pragma once
// The behaviour class registry: every class that level data may create
// registers its name, a create function and its instance size from its
// source file's static initialiser. Names compare case-sensitively.

#include "core/heap_layer.h"
#include "framework/attribute_packet.h"
#include "framework/behavior.h"

#include <cstdint>
#include <new>

using BehaviorCreateFunction = CBehavior* (*)(const AttributePacket& packet);

struct BehaviorClassInfo {
    BehaviorCreateFunction create = nullptr;
    // Rounded up to a multiple of 64; 0 when the class gave no size.
    std::uint32_t size = 0;
};

// Keeps the first registration of a name. The name must outlive the
// program (static initialisers pass literals). False when the name is
// taken or the registry is full.
bool RegisterBehaviorClass(const char* name, BehaviorCreateFunction create, std::uint32_t size, bool sizeGiven);
// Finds the class, creates the instance and hands it the packet; none for
// a name that is not registered or a create function that yields none.
CBehavior* CreateBehaviorByName(const char* name, const AttributePacket& packet);
// The registered size, 0 for a class that is not registered.
std::uint32_t BehaviorClassSize(const char* name);
// Forgets a registration (a program's own variant, or a test's class).
void UnregisterBehaviorClass(const char* name);
const BehaviorClassInfo* FindBehaviorClass(const char* name);
int BehaviorClassCount();

constexpr std::uint32_t RoundUpTo64(std::uint32_t n) { return (n + 63u) & ~63u; }

// Instance memory for a class: from the current pre-allocated block, or,
// when the level data did not reserve enough, from the heap with a log line.
void* TakeInstanceMemory(std::uint32_t size, const char* className);

// The create function of a class T (derived from CBehavior and from
// CEventHandler, constructible without arguments).
template <class T>
CBehavior* CreateBehaviorInstance(const AttributePacket& packet) {
    void* memory = TakeInstanceMemory(RoundUpTo64(sizeof(T)), packet.ClassName());
    if (!memory) return nullptr;
    return static_cast<CBehavior*>(new (memory) T());
}

// Registers T under a name with the console's instance size; the storage
// reserved per instance is never smaller than the host object.
template <class T>
bool RegisterBehaviorClassOf(const char* name, std::uint32_t consoleSize) {
    std::uint32_t hostSize = static_cast<std::uint32_t>(sizeof(T));
    return RegisterBehaviorClass(name, &CreateBehaviorInstance<T>, consoleSize > hostSize ? consoleSize : hostSize,
                                 true);
}
