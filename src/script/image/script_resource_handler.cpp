/*
 * Turns two kinds of streamed chunk into live script data: an image goes to LoadScriptImage, a
 * blob is relocated into a ScriptBlob view. Load reads the whole chunk into one raw block and then
 * branches on the type, returning the block itself for an image and the view for a blob. From the
 * call to LoadScriptImage on, the block is no longer freed here, so Unload has work to do just for
 * blobs.
 */
#include "script/image/script_resource_handler.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "script/image/script_image.h"
#include "script/image/script_resources.h"

#include <new>
#include <strings.h>

namespace {
// Registers itself with the resource registry by static registration.
CScriptResourceHandler g_handler;

bool IsType(const char* type, const char* name) { return type && strcasecmp(type, name) == 0; }

// The block's address is read out first, because the view that holds it is released before the
// block is freed.
void FreeBlob(ScriptBlob* blob) {
    void* block = blob->block;
    ReleaseScriptBlob(*blob);
    MemFreeRaw(block);
    MemFreeRaw(blob);
}
}  // namespace

CScriptResourceHandler& ScriptResourceHandler() { return g_handler; }

bool CScriptResourceHandler::CanHandle(const char* type) const {
    return IsType(type, kScriptImageType) || IsType(type, kScriptBlobType);
}

void* CScriptResourceHandler::Load(const char* name, const char* type, const char*, RwStream* stream,
                                   std::uint32_t size, std::uint32_t*) {
    bool image = IsType(type, kScriptImageType);
    if (!image && !IsType(type, kScriptBlobType)) return nullptr;
    const char* shown = name ? name : "(unnamed)";
    // An empty chunk still asks for one byte, so a null result means that memory ran out.
    void* block = MemAllocRaw(size ? size : 1);
    if (!block) {
        HostLog("resources: no memory for the %u bytes of script resource %s\n", size, shown);
        return nullptr;
    }
    if (RwStreamRead(stream, block, size) != size) {
        HostLog("resources: script resource %s is cut short; not loaded\n", shown);
        MemFreeRaw(block);
        return nullptr;
    }
    if (image) {
        // The loader owns the block from here, and frees it if it refuses it.
        if (!LoadScriptImage(block, size)) {
            HostLog("resources: script image %s not loaded\n", shown);
            return nullptr;
        }
        return block;
    }
    void* memory = MemAllocRaw(sizeof(ScriptBlob));
    if (!memory) {
        HostLog("resources: no memory for script blob %s\n", shown);
        MemFreeRaw(block);
        return nullptr;
    }
    // The view is built in raw memory, which is why it is given back with MemFreeRaw and not with
    // delete.
    auto* blob = new (memory) ScriptBlob{};
    if (!RelocateScriptBlob(*blob, block, size, "script blob")) {
        HostLog("resources: script blob %s not loaded\n", shown);
        MemFreeRaw(block);
        MemFreeRaw(memory);
        return nullptr;
    }
    if (blob->type == eScriptBlobDataFile) RegisterScriptDataFile(blob);
    return blob;
}

bool CScriptResourceHandler::Unload(const char* type, void* object) {
    if (IsType(type, kScriptImageType)) return true;  // replaced when the next image is installed
    if (!IsType(type, kScriptBlobType)) return false;
    if (!object) return true;
    auto* blob = static_cast<ScriptBlob*>(object);
    // The table entry goes before the memory does; otherwise a lookup by id would return a freed
    // view.
    if (blob->type == eScriptBlobDataFile) UnregisterScriptDataFile(blob);
    FreeBlob(blob);
    return true;
}
