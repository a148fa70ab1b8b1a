/*
 * Lays out extra per-object data behind a base class and runs the plug-in callbacks over it.
 * Register hands out offsets while no object is alive; after that, Construct, Copy and Destruct
 * walk the entries for each object, and ReadExtension and WriteExtension move their data through
 * streams as one chunk per plug-in. Every registry links itself into a global list for as long as
 * it exists. Callers need object memory of the full size, base and slices together.
 */
#include "platform/rw/rw_plugin_registry.h"

#include <cstring>

#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_stream.h"

namespace {

// Plug-in data may hold C++ objects, so every slice is aligned for any type.
constexpr std::size_t kAlign = alignof(std::max_align_t);

std::size_t AlignUp(std::size_t value) {
    // Works because an alignment is a power of two: with 16, a value of 20 becomes 32 and 32 stays
    // 32.
    return (value + kAlign - 1) & ~(kAlign - 1);
}

// A function-local static is ready at first use, so registries that are themselves static objects
// can link in whatever order they are constructed.
RwPluginRegistry*& Head() {
    static RwPluginRegistry* head = nullptr;
    return head;
}

}  // namespace

RwPluginRegistry::RwPluginRegistry(const char* className, std::size_t baseSize)
    : m_className(className), m_baseSize(AlignUp(baseSize)), m_totalSize(AlignUp(baseSize)), m_entries{} {
    m_next = Head();
    Head() = this;
}

RwPluginRegistry::~RwPluginRegistry() {
    // Walking the links rather than the nodes lets the head be unlinked in the same way as a later
    // entry.
    for (RwPluginRegistry** link = &Head(); *link != nullptr; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
}

RwPluginRegistry* RwPluginRegistry::First() {
    return Head();
}

const RwPluginRegistry::Entry* RwPluginRegistry::Find(RwUInt32 pluginId) const {
    for (int i = 0; i < m_count; ++i) {
        if (m_entries[i].pluginId == pluginId) {
            return &m_entries[i];
        }
    }
    return nullptr;
}

RwInt32 RwPluginRegistry::Register(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                   RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    // Ids must be unique because lookups stop at the first match; a refused registration changes
    // nothing.
    if (size < 0 || m_count == kMaxPlugins || Find(pluginId) != nullptr) {
        return -1;
    }
    // Living objects were constructed for the present total size, so a new slice would lie beyond
    // their data.
    if (m_liveObjects != 0) {
        RwLogError("plug-in 0x%X refused: %d %s objects alive", pluginId, m_liveObjects, m_className);
        return -1;
    }
    Entry& e = m_entries[m_count++];
    e = Entry{};
    e.pluginId = pluginId;
    // With 16-byte alignment and a base size of 40, the first slice starts at 48; if it takes 20
    // bytes the total becomes 80, which is the next offset.
    e.offset = static_cast<RwInt32>(m_totalSize);
    e.size = size;
    e.constructor = constructor;
    e.destructor = destructor;
    e.copy = copy;
    m_totalSize = AlignUp(m_totalSize + static_cast<std::size_t>(size));
    return e.offset;
}

RwInt32 RwPluginRegistry::RegisterStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                         RwPluginDataChunkWriteCallBack write,
                                         RwPluginDataChunkGetSizeCallBack getSize) {
    // The plug-in must have been registered already, or this returns -1. A second call replaces
    // the callbacks.
    for (int i = 0; i < m_count; ++i) {
        if (m_entries[i].pluginId == pluginId) {
            m_entries[i].read = read;
            m_entries[i].write = write;
            m_entries[i].getSize = getSize;
            return m_entries[i].offset;
        }
    }
    return -1;
}

RwInt32 RwPluginRegistry::GetOffset(RwUInt32 pluginId) const {
    const Entry* e = Find(pluginId);
    return e != nullptr ? e->offset : -1;
}

bool RwPluginRegistry::Construct(void* object) {
    // Clears all the slices and their padding, so a plug-in without a constructor starts from
    // zeros. The base part is left alone.
    std::memset(static_cast<RwUInt8*>(object) + m_baseSize, 0, m_totalSize - m_baseSize);
    for (int i = 0; i < m_count; ++i) {
        const Entry& e = m_entries[i];
        if (e.constructor != nullptr && e.constructor(object, e.offset, e.size) == nullptr) {
            // Undoes the finished constructors in reverse order. The one that failed gets no
            // destructor call, and the object is not counted as alive, so Destruct must not
            // follow.
            for (int j = i - 1; j >= 0; --j) {
                const Entry& done = m_entries[j];
                if (done.destructor != nullptr) {
                    done.destructor(object, done.offset, done.size);
                }
            }
            return false;
        }
    }
    ++m_liveObjects;
    return true;
}

void RwPluginRegistry::Destruct(void* object) {
    // Reverse of construction, so a plug-in can still use the data of those registered before it.
    for (int i = m_count - 1; i >= 0; --i) {
        const Entry& e = m_entries[i];
        if (e.destructor != nullptr) {
            e.destructor(object, e.offset, e.size);
        }
    }
    --m_liveObjects;
}

bool RwPluginRegistry::Copy(void* dst, const void* src) const {
    for (int i = 0; i < m_count; ++i) {
        const Entry& e = m_entries[i];
        // Stops at the first failure without undoing the slices already copied.
        if (e.copy != nullptr && e.copy(dst, src, e.offset, e.size) == nullptr) {
            return false;
        }
    }
    return true;
}

bool RwPluginRegistry::ReadExtension(RwStream* stream, void* object, RwUInt32 limit) const {
    RwChunkHeaderInfo header{};
    // The limit includes the 12-byte chunk header; testing it first also keeps limit - 12 below
    // from wrapping.
    if (limit < 12 || !RwStreamReadChunkHeaderInfo(stream, &header) || header.type != rwID_EXTENSION) {
        RwLogError("%s: extension chunk missing", m_className);
        return false;
    }
    if (header.length > limit - 12) {
        RwLogError("%s: extension of %u bytes overruns its chunk", m_className, header.length);
        return false;
    }
    // Bytes of the extension not yet accounted for. With 40 bytes and a first plug-in chunk of 8,
    // it falls to 28 after the header and to 20 after the data.
    RwUInt32 left = header.length;
    while (left > 0) {
        RwChunkHeaderInfo plugin{};
        if (left < 12 || !RwStreamReadChunkHeaderInfo(stream, &plugin)) {
            RwLogError("%s: truncated extension", m_className);
            return false;
        }
        left -= 12;
        if (plugin.length > left) {
            RwLogError("%s: plug-in chunk 0x%X of %u bytes overruns its extension (%u left)", m_className,
                       plugin.type, plugin.length, left);
            return false;
        }
        const Entry* e = Find(plugin.type);
        // Data of an unregistered plug-in, or one without a reader, is stepped over so the rest of
        // the stream still loads.
        if (e == nullptr || e->read == nullptr) {
            if (RwStreamSkip(stream, plugin.length) == nullptr) {
                return false;
            }
        } else {
            const RwUInt32 start = RwStreamGetPosition(stream);
            if (e->read(stream, static_cast<RwInt32>(plugin.length), object, e->offset, e->size) == nullptr) {
                RwLogError("%s: plug-in 0x%X failed to read", m_className, plugin.type);
                return false;
            }
            // A reader may stop early: if it takes 12 bytes of a 16-byte chunk, the last 4 are
            // skipped so the next header lines up. Reading past the chunk is an error.
            const RwUInt32 used = RwStreamGetPosition(stream) - start;
            if (used > plugin.length) {
                RwLogError("%s: plug-in 0x%X read %u bytes of a %u-byte chunk", m_className, plugin.type, used,
                           plugin.length);
                return false;
            }
            if (RwStreamSkip(stream, plugin.length - used) == nullptr) {
                return false;
            }
        }
        left -= plugin.length;
    }
    return true;
}

bool RwPluginRegistry::WriteExtension(RwStream* stream, const void* object) const {
    // The extension header holds the total length and comes first, so the sizes are summed before
    // anything is written. Plug-ins of 8 and 0 bytes give 20 + 12 = 32.
    RwUInt32 total = 0;
    for (int i = 0; i < m_count; ++i) {
        const Entry& e = m_entries[i];
        if (e.write != nullptr && e.getSize != nullptr) {
            const RwInt32 size = e.getSize(object, e.offset, e.size);
            if (size >= 0) {
                total += 12 + static_cast<RwUInt32>(size);
            }
        }
    }
    if (RwStreamWriteChunkHeader(stream, rwID_EXTENSION, total) == nullptr) {
        return false;
    }
    for (int i = 0; i < m_count; ++i) {
        const Entry& e = m_entries[i];
        if (e.write == nullptr || e.getSize == nullptr) {
            continue;
        }
        // Asked a second time, so getSize must give the same answer as in the first pass or the
        // total written above no longer fits. A negative size leaves the plug-in out, while zero
        // still writes an empty chunk.
        const RwInt32 size = e.getSize(object, e.offset, e.size);
        if (size < 0) {
            continue;
        }
        if (RwStreamWriteChunkHeader(stream, e.pluginId, static_cast<RwUInt32>(size)) == nullptr ||
            e.write(stream, size, object, e.offset, e.size) == nullptr) {
            return false;
        }
    }
    return true;
}

namespace {
// Shared by all registries, so a changed value says that some registry was reset, not which one.
RwUInt32 g_resets = 0;
}  // namespace

// Forgets the plug-ins, which makes offsets handed out earlier stale. The count of living objects
// is kept, so Register still refuses while any remain.
void RwPluginRegistry::Reset() {
    m_count = 0;
    m_totalSize = m_baseSize;
    ++g_resets;
}

RwUInt32 RwPluginRegistry::Resets() { return g_resets; }
