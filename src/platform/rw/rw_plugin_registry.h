#pragma once
// Per-object extension records ("plug-ins"). Each object class keeps one
// registry; a registered plug-in gets a slice of every object of that class,
// at an offset fixed at registration, with constructor, destructor and copy
// callbacks, and optionally stream callbacks for its chunk in the object's
// extension. Registration is refused while objects of the class exist.

#include <cstddef>

#include "platform/rw/rw_types.h"

struct RwStream;

// Each callback gets the object, the plug-in's offset in it and its size.
using RwPluginObjectConstructor = void* (*)(void* object, RwInt32 offset, RwInt32 size);
using RwPluginObjectDestructor = void* (*)(void* object, RwInt32 offset, RwInt32 size);
using RwPluginObjectCopy = void* (*)(void* dst, const void* src, RwInt32 offset, RwInt32 size);

// Stream callbacks: read gets the chunk's payload length and returns the
// stream, or null to fail the object's read.
using RwPluginDataChunkReadCallBack = RwStream* (*)(RwStream* stream, RwInt32 length, void* object, RwInt32 offset,
                                                    RwInt32 size);
using RwPluginDataChunkWriteCallBack = RwStream* (*)(RwStream* stream, RwInt32 length, const void* object,
                                                     RwInt32 offset, RwInt32 size);
using RwPluginDataChunkGetSizeCallBack = RwInt32 (*)(const void* object, RwInt32 offset, RwInt32 size);

class RwPluginRegistry {
public:
    static constexpr int kMaxPlugins = 32;

    RwPluginRegistry(const char* className, std::size_t baseSize);
    ~RwPluginRegistry();
    RwPluginRegistry(const RwPluginRegistry&) = delete;
    RwPluginRegistry& operator=(const RwPluginRegistry&) = delete;

    // Returns the offset of the plug-in's data in each object, or -1 (duplicate
    // id, table full, or objects of the class alive).
    RwInt32 Register(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                     RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
    // Returns the plug-in's offset, or -1 when the id is not registered.
    RwInt32 RegisterStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                           RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize);
    RwInt32 GetOffset(RwUInt32 pluginId) const;

    // Bytes of one object with every plug-in's data.
    std::size_t ObjectSize() const { return m_totalSize; }

    // Runs the constructors in registration order; on a failure the ones that
    // ran are undone and false is returned. Counts the object as alive.
    bool Construct(void* object);
    // Runs the destructors in reverse order and counts the object as gone.
    void Destruct(void* object);
    // Runs the copy callbacks from src into the constructed dst.
    bool Copy(void* dst, const void* src) const;

    // Reads an extension chunk (its header included) and hands every plug-in
    // chunk in it to its reader; chunks of unknown plug-ins are skipped. Every
    // size is bounded by the enclosing chunk, which has limit bytes left.
    bool ReadExtension(RwStream* stream, void* object, RwUInt32 limit = 0xFFFFFFFFu) const;
    // Writes an extension chunk with every plug-in that has a writer.
    bool WriteExtension(RwStream* stream, const void* object) const;

    // Forgets every plug-in (engine shut-down).
    void Reset();
    // How many times any registry has forgotten its plug-ins: an offset kept
    // from an earlier engine life is stale once this has moved on.
    static RwUInt32 Resets();

    RwInt32 LiveObjects() const { return m_liveObjects; }
    const char* ClassName() const { return m_className; }

    // Every registry of the process, for the engine's shut-down.
    static RwPluginRegistry* First();
    RwPluginRegistry* Next() const { return m_next; }

private:
    struct Entry {
        RwUInt32 pluginId;
        RwInt32 offset;
        RwInt32 size;
        RwPluginObjectConstructor constructor;
        RwPluginObjectDestructor destructor;
        RwPluginObjectCopy copy;
        RwPluginDataChunkReadCallBack read;
        RwPluginDataChunkWriteCallBack write;
        RwPluginDataChunkGetSizeCallBack getSize;
    };

    const Entry* Find(RwUInt32 pluginId) const;

    const char* m_className;
    std::size_t m_baseSize;
    std::size_t m_totalSize;
    Entry m_entries[kMaxPlugins];
    int m_count = 0;
    RwInt32 m_liveObjects = 0;
    RwPluginRegistry* m_next = nullptr;
};

// Plug-in data of an object at a registered offset.
template <typename T>
T* RwPluginData(void* object, RwInt32 offset) {
    return reinterpret_cast<T*>(static_cast<RwUInt8*>(object) + offset);
}
template <typename T>
const T* RwPluginData(const void* object, RwInt32 offset) {
    return reinterpret_cast<const T*>(static_cast<const RwUInt8*>(object) + offset);
}
