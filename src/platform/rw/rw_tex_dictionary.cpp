/*
 * Keeps dictionaries on a doubly linked list from g_head, and the textures of each one on a second
 * list from first to last. RwTexDictionaryStreamRead hands the work to ReadBody, which checks the
 * struct chunk, creates a dictionary, fills it one native texture chunk at a time and then reads
 * the plugin extension. A dictionary owns one reference to each texture added to it and drops that
 * reference when it is destroyed. The optional lock covers the list of dictionaries, not the
 * texture lists.
 */
#include "platform/rw/rw_tex_dictionary.h"

#include <strings.h>

#include <new>

#include "platform/kernel/kernel.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_stream.h"

namespace {

RwPluginRegistry g_registry("texture dictionary", sizeof(RwTexDictionary));
RwTexDictionary* g_head = nullptr;
RwTexDictionary* g_current = nullptr;
RwTexDictionaryListLock g_lock = nullptr;
RwTexDictionaryListLock g_unlock = nullptr;
// Negative means no locking. RwTexDictionarySetListLock stores -1 unless both hooks are given, so
// a value of 0 or more implies that g_unlock is set too.
RwInt32 g_semaphore = -1;
RwUInt32* g_failFlag = nullptr;

// Holds the list lock for one scope. m_held remembers whether the constructor locked, so an
// unlocked scope never signals. The destructor reads g_unlock and g_semaphore afresh, so the hooks
// must not change while a guard lives.
class ListGuard {
public:
    ListGuard() {
        if (g_lock != nullptr && g_semaphore >= 0) {
            g_lock(g_semaphore);
            m_held = true;
        }
    }
    ~ListGuard() {
        if (m_held) {
            g_unlock(g_semaphore);
        }
    }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;

private:
    bool m_held = false;
};

bool ReadVersionedChunk(RwStream* stream, RwUInt32 type, RwUInt32* length) {
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, type, length, &version)) {
        RwLogError("texture dictionary: chunk %u missing", type);
        return false;
    }
    if (!RwStreamVersionSupported(version)) {
        RwLogError("texture dictionary: chunk %u has unsupported version 0x%X", type, version);
        return false;
    }
    return true;
}

// Returns a complete dictionary or null. Once the dictionary exists, each failure destroys it, and
// with it the references to the textures added so far.
RwTexDictionary* ReadBody(RwStream* stream) {
    RwUInt32 length = 0;
    if (!ReadVersionedChunk(stream, rwID_STRUCT, &length) || length < 4) {
        return nullptr;
    }
    RwUInt16 words[2];
    // The two words take 4 bytes; the length check above keeps length - 4 from wrapping. A longer
    // struct is accepted and its tail skipped.
    if (RwStreamReadUInt16(stream, words, sizeof words) == nullptr || RwStreamSkip(stream, length - 4) == nullptr) {
        RwLogError("texture dictionary: struct chunk cut short");
        return nullptr;
    }
    const RwUInt16 count = words[0];
    const RwUInt16 device = words[1];
    if (device != 0 && device != rwDEVICEID_SOFTWARE) {
        RwLogError("texture dictionary: device id %u is not this device's", device);
        return nullptr;
    }
    RwTexDictionary* dict = RwTexDictionaryCreate();
    if (dict == nullptr) {
        return nullptr;
    }
    for (RwUInt32 i = 0; i < count; ++i) {
        RwUInt32 textureLength = 0;
        if (!ReadVersionedChunk(stream, rwID_TEXTURENATIVE, &textureLength)) {
            RwTexDictionaryDestroy(dict);
            return nullptr;
        }
        // Start of the texture chunk's payload; what the readers below consume is measured from
        // here.
        const RwUInt32 start = RwStreamGetPosition(stream);
        RwTexture* texture = RwTextureStreamReadNative(stream, textureLength);
        if (texture == nullptr) {
            RwTexDictionaryDestroy(dict);
            return nullptr;
        }
        // Added before its extension is read, so that destroying the dictionary also cleans up
        // this texture if a later step fails.
        RwTexDictionaryAddTexture(dict, texture);
        const RwUInt32 used = RwStreamGetPosition(stream) - start;
        // The first test keeps the subtraction from wrapping. With a chunk of 8400 bytes and 8292
        // used by the struct chunk, the extension may take up to 108.
        if (used > textureLength ||
            RwTextureStreamReadExtension(stream, texture, textureLength - used) == nullptr) {
            RwLogError("texture dictionary: texture %u overruns its chunk", i);
            RwTexDictionaryDestroy(dict);
            return nullptr;
        }
        // Moves to the end of the texture chunk whatever the extension left unread, so the next
        // search starts on a chunk header.
        if (RwStreamSkip(stream, textureLength - (RwStreamGetPosition(stream) - start)) == nullptr) {
            RwTexDictionaryDestroy(dict);
            return nullptr;
        }
    }
    if (!g_registry.ReadExtension(stream, dict)) {
        RwTexDictionaryDestroy(dict);
        return nullptr;
    }
    return dict;
}

}  // namespace

RwTexDictionary* RwTexDictionaryCreate() {
    // The size comes from the registry rather than sizeof, because plugins can register extra
    // bytes for each dictionary.
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* dict = new (memory) RwTexDictionary{};
    dict->object.type = rwTEXDICTIONARY;
    // Runs before the dictionary is linked, so a failure has only the memory to give back.
    if (!g_registry.Construct(dict)) {
        RwFree(memory);
        return nullptr;
    }
    // New dictionaries go in at the head, so a walk meets the newest first.
    ListGuard guard;
    dict->next = g_head;
    if (g_head != nullptr) {
        g_head->prev = dict;
    }
    g_head = dict;
    return dict;
}

bool RwTexDictionaryDestroy(RwTexDictionary* dict) {
    if (dict == nullptr) {
        return false;
    }
    // Unlinking comes first because RwTextureDestroy unlinks only on the last reference. A texture
    // still referenced elsewhere would otherwise stay at the front and the loop would meet it
    // again. Such a texture lives on, with no dictionary.
    while (dict->first != nullptr) {
        RwTexture* texture = dict->first;
        RwTexDictionaryRemoveTexture(texture);
        RwTextureDestroy(texture);
    }
    {
        ListGuard guard;
        if (dict->prev != nullptr) {
            dict->prev->next = dict->next;
        } else {
            g_head = dict->next;
        }
        if (dict->next != nullptr) {
            dict->next->prev = dict->prev;
        }
    }
    // Otherwise the default find callback would search freed memory.
    if (g_current == dict) {
        g_current = nullptr;
    }
    g_registry.Destruct(dict);
    dict->~RwTexDictionary();
    RwFree(dict);
    return true;
}

// Appends at the tail without touching refCount. Adding a texture to the dictionary it is already
// in moves it to the end.
RwTexture* RwTexDictionaryAddTexture(RwTexDictionary* dict, RwTexture* texture) {
    if (dict == nullptr || texture == nullptr) {
        return nullptr;
    }
    if (texture->dict != nullptr) {
        RwTexDictionaryRemoveTexture(texture);
    }
    texture->dict = dict;
    texture->dictPrev = dict->last;
    texture->dictNext = nullptr;
    if (dict->last != nullptr) {
        dict->last->dictNext = texture;
    } else {
        dict->first = texture;
    }
    dict->last = texture;
    return texture;
}

// Leaves refCount alone, so the reference the dictionary held passes to the caller, who must drop
// it or add the texture elsewhere.
RwTexture* RwTexDictionaryRemoveTexture(RwTexture* texture) {
    RwTexDictionary* dict = texture->dict;
    if (dict == nullptr) {
        return texture;
    }
    if (texture->dictPrev != nullptr) {
        texture->dictPrev->dictNext = texture->dictNext;
    } else {
        dict->first = texture->dictNext;
    }
    if (texture->dictNext != nullptr) {
        texture->dictNext->dictPrev = texture->dictPrev;
    } else {
        dict->last = texture->dictPrev;
    }
    texture->dict = nullptr;
    texture->dictNext = nullptr;
    texture->dictPrev = nullptr;
    return texture;
}

RwTexture* RwTexDictionaryFindNamedTexture(RwTexDictionary* dict, const char* name) {
    if (dict == nullptr || name == nullptr) {
        return nullptr;
    }
    for (RwTexture* t = dict->first; t != nullptr; t = t->dictNext) {
        // Stored names hold at most 31 characters, so only 31 are compared: a 40-character name
        // still finds the texture whose name was cut from it.
        if (strncasecmp(t->name, name, rwTEXTUREBASENAMELENGTH - 1) == 0) {
            return t;
        }
    }
    return nullptr;
}

// Returns dict even when the callback ends the walk early.
RwTexDictionary* RwTexDictionaryForAllTextures(RwTexDictionary* dict, RwTextureCallBack callBack, void* data) {
    RwTexture* texture = dict->first;
    while (texture != nullptr) {
        RwTexture* next = texture->dictNext;
        if (callBack(texture, data) == nullptr) {
            break;
        }
        texture = next;
    }
    return dict;
}

RwInt32 RwTexDictionaryCountTextures(const RwTexDictionary* dict) {
    RwInt32 count = 0;
    for (const RwTexture* t = dict->first; t != nullptr; t = t->dictNext) {
        ++count;
    }
    return count;
}

RwTexDictionary* RwTexDictionaryGetCurrent() {
    return g_current;
}

RwTexDictionary* RwTexDictionarySetCurrent(RwTexDictionary* dict) {
    g_current = dict;
    return dict;
}

// The list lock stays held while the callback runs, and creating or destroying a dictionary takes
// that same lock.
bool RwTexDictionaryForAllTexDictionaries(RwTexDictionaryCallBack callBack, void* data) {
    ListGuard guard;
    RwTexDictionary* dict = g_head;
    while (dict != nullptr) {
        RwTexDictionary* next = dict->next;
        if (callBack(dict, data) == nullptr) {
            break;
        }
        dict = next;
    }
    return true;
}

RwTexDictionary* RwTexDictionaryStreamRead(RwStream* stream, RwMemoryBlock* block) {
    // The former block is put back after ReadBody on success and failure alike. Without a block
    // the engine's current setting is left as it is.
    RwMemoryBlock* previous = block != nullptr ? RwEngineSetAllocationBlock(block) : nullptr;
    RwTexDictionary* dict = ReadBody(stream);
    if (block != nullptr) {
        RwEngineSetAllocationBlock(previous);
    }
    if (dict == nullptr && g_failFlag != nullptr) {
        *g_failFlag = 0;
    }
    return dict;
}

void RwTexDictionarySetListLock(RwTexDictionaryListLock lock, RwTexDictionaryListLock unlock, RwInt32 semaphore) {
    g_lock = lock;
    g_unlock = unlock;
    g_semaphore = (lock != nullptr && unlock != nullptr) ? semaphore : -1;
}

void RwTexDictionarySetListSemaphore(RwInt32 semaphore) {
    if (semaphore < 0) {
        RwTexDictionarySetListLock(nullptr, nullptr, -1);
        return;
    }
    // Captureless lambdas convert to plain function pointers, which fits the kernel calls to the
    // hook type.
    RwTexDictionarySetListLock([](RwInt32 s) { WaitSema(s); }, [](RwInt32 s) { SignalSema(s); }, semaphore);
}

void RwTexDictionarySetReadFailFlag(RwUInt32* flag) {
    g_failFlag = flag;
}

RwInt32 RwTexDictionaryRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                      RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RwTexDictionaryGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}
