#pragma once
// Texture dictionaries: named collections of textures. One may be current:
// the default texture-find callback searches it. The engine keeps a list of
// every dictionary; a lock hook lets the game guard that list with one of its
// kernel semaphores.

#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_object.h"
#include "platform/rw/rw_plugin_registry.h"
#include "platform/rw/rw_texture.h"

struct RwStream;

struct RwTexDictionary {
    RwObject object;
    RwTexture* first;
    RwTexture* last;
    RwTexDictionary* next;  // the engine's list of dictionaries
    RwTexDictionary* prev;
};

using RwTexDictionaryCallBack = RwTexDictionary* (*)(RwTexDictionary* dict, void* data);

RwTexDictionary* RwTexDictionaryCreate();
// Takes every texture out and drops the dictionary's reference to it.
bool RwTexDictionaryDestroy(RwTexDictionary* dict);

// Moves the texture into dict (out of any other dictionary first); the
// reference passes to the dictionary.
RwTexture* RwTexDictionaryAddTexture(RwTexDictionary* dict, RwTexture* texture);
RwTexture* RwTexDictionaryRemoveTexture(RwTexture* texture);
// Names compare without regard to letter case.
RwTexture* RwTexDictionaryFindNamedTexture(RwTexDictionary* dict, const char* name);
// The callback may remove or destroy the texture it is given; null ends the walk.
RwTexDictionary* RwTexDictionaryForAllTextures(RwTexDictionary* dict, RwTextureCallBack callBack, void* data);
RwInt32 RwTexDictionaryCountTextures(const RwTexDictionary* dict);

RwTexDictionary* RwTexDictionaryGetCurrent();
RwTexDictionary* RwTexDictionarySetCurrent(RwTexDictionary* dict);
bool RwTexDictionaryForAllTexDictionaries(RwTexDictionaryCallBack callBack, void* data);

// Reads a dictionary chunk body (the stream stands after the type-22 header).
// With a block every allocation of the read comes from it. Versions outside
// 0x34000..0x36003 and a device id other than 0 or ours fail the read.
RwTexDictionary* RwTexDictionaryStreamRead(RwStream* stream, RwMemoryBlock* block = nullptr);

// Lock hooks around the dictionary-list operations (create, destroy, walk):
// lock(semaphore) and unlock(semaphore). A semaphore of -1 turns them off.
using RwTexDictionaryListLock = void (*)(RwInt32 semaphore);
void RwTexDictionarySetListLock(RwTexDictionaryListLock lock, RwTexDictionaryListLock unlock, RwInt32 semaphore);
// The same with the kernel's WaitSema and SignalSema (-1: no lock).
void RwTexDictionarySetListSemaphore(RwInt32 semaphore);
// A word the reader clears when a dictionary read fails (null: none).
void RwTexDictionarySetReadFailFlag(RwUInt32* flag);

RwInt32 RwTexDictionaryRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                      RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RwTexDictionaryGetPluginOffset(RwUInt32 pluginId);
