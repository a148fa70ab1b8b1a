/*
 * Loads two kinds of script resource from a stream, script images and script blobs, and unloads
 * them by type. Load copies the resource into a raw heap block and then hands it on: an image goes
 * to LoadScriptImage, while a blob is relocated and, if it is a data file, registered. Unload
 * takes a data file out of the registry again before it frees the block.
 */
#include "framework/script_resource_handler.h"

#include "core/host_log.h"
#include "framework/heap_layer.h"
#include "script/script_image.h"
#include "script/script_resources.h"

#include <strings.h>

namespace {
CScriptResourceHandler g_handler;

// Ignores case, and a null type matches nothing.
bool IsType(const char* type, const char* name) { return type && strcasecmp(type, name) == 0; }
}  // namespace

CScriptResourceHandler& ScriptResourceHandler() { return g_handler; }

bool CScriptResourceHandler::CanHandle(const char* type) {
    return IsType(type, kScriptImageType) || IsType(type, kScriptBlobType);
}

void* CScriptResourceHandler::Load(const char* name, const char* type, const char*, RwStream* stream,
                                   std::uint32_t size, std::uint32_t*) {
    bool image = IsType(type, kScriptImageType);
    if (!image && !IsType(type, kScriptBlobType)) return nullptr;
    // Checked before allocating, because the blob's header is read further down; an image has no
    // minimum size here.
    if (!image && size < sizeof(ScriptBlobHeader)) {
        HostLog("resources: script blob %s holds %u bytes, less than its header; not loaded\n",
                name ? name : "(unnamed)", size);
        return nullptr;
    }
    // One byte for an empty image keeps the block non-null, so null means that the allocation
    // failed.
    void* block = MemAllocRaw(size ? size : 1);
    if (!block) {
        HostLog("resources: no memory for the %u bytes of script resource %s\n", size, name ? name : "(unnamed)");
        return nullptr;
    }
    // On a short read the block can simply be freed, since nothing else has been given a pointer
    // to it yet.
    if (RwStreamRead(stream, block, size) != size) {
        HostLog("resources: script resource %s is cut short; not loaded\n", name ? name : "(unnamed)");
        MemFreeRaw(block);
        return nullptr;
    }
    if (image) {
        LoadScriptImage(block, size);
    } else {
        ScriptBlobHeader* header = RelocateScriptBlob(block, size);
        // Blobs of other kinds are returned to the caller without being registered.
        if (header && header->Kind() == kScriptBlobDataFile) RegisterScriptDataFile(header);
    }
    return block;
}

bool CScriptResourceHandler::Unload(const char* type, void* object) {
    if (IsType(type, kScriptImageType)) return true;  // replaced when the next image is installed
    if (!IsType(type, kScriptBlobType)) return false;
    // Loaded blobs are at least a header long.
    ScriptBlobHeader* header = RelocateScriptBlob(object, sizeof(ScriptBlobHeader));
    if (header && header->Kind() == kScriptBlobDataFile) {
        // The block must still exist while its header is taken out of the registry, so the free
        // comes last.
        UnregisterScriptDataFile(header);
        MemFreeRaw(object);
    }
    return true;
}
