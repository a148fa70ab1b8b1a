/*
 * Loads script images and script blobs from a stream and takes them back on unload. Load reads the
 * whole resource into a raw heap block, then either installs it as the image or relocates it and
 * registers it if it is a data file. Unload reverses the data file path; an installed image stays
 * with the script image module, which frees it itself.
 */
#include "script/script_resource_handler.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "script/script_blobs.h"
#include "script/script_image.h"

#include <strings.h>

namespace {
CScriptResourceHandler g_handler;

// A blob starts with four bytes, the last its kind, and its id.
constexpr std::uint32_t kScriptBlobHeaderSize = 8;

bool IsType(const char* type, const char* name) { return type && strcasecmp(type, name) == 0; }
unsigned char KindOf(const void* blob) { return static_cast<const unsigned char*>(blob)[3]; }
}  // namespace

CScriptResourceHandler& ScriptResourceHandler() { return g_handler; }

bool CScriptResourceHandler::CanHandle(const char* type) const {
    return IsType(type, kScriptImageType) || IsType(type, kScriptBlobType);
}

void* CScriptResourceHandler::Load(const char* name, const char* type, const char*, RwStream* stream,
                                   std::uint32_t size, std::uint32_t*) {
    bool image = IsType(type, kScriptImageType);
    if (!image && !IsType(type, kScriptBlobType)) return nullptr;
    // Only blobs need this check, since their kind and id are read from the header; an image may
    // have any size.
    if (!image && size < kScriptBlobHeaderSize) {
        HostLog("resources: script blob %s holds %u bytes, less than its header; not loaded\n",
                name ? name : "(unnamed)", size);
        return nullptr;
    }
    // An empty image still asks for one byte, so a null result can only mean that memory ran out.
    void* block = MemAllocRaw(size ? size : 1);
    if (!block) {
        HostLog("resources: no memory for the %u bytes of script resource %s\n", size, name ? name : "(unnamed)");
        return nullptr;
    }
    // A short read frees the block here, before anything has been registered or installed that
    // could still point to it.
    if (RwStreamRead(stream, block, size) != size) {
        HostLog("resources: script resource %s is cut short; not loaded\n", name ? name : "(unnamed)");
        MemFreeRaw(block);
        return nullptr;
    }
    if (image) {
        LoadScriptImage(block, size);
    } else {
        void* header = RelocateScriptBlob(block, size);
        if (header && KindOf(block) == kScriptBlobDataFile) RegisterScriptDataFile(header);
    }
    return block;
}

bool CScriptResourceHandler::Unload(const char* type, void* object) {
    if (IsType(type, kScriptImageType)) return true;  // replaced when the next image is installed
    if (!IsType(type, kScriptBlobType)) return false;
    // Loaded blobs are at least a header long.
    void* header = RelocateScriptBlob(object, kScriptBlobHeaderSize);
    if (header && KindOf(object) == kScriptBlobDataFile) {
        // Unregister before freeing, so that the registration does not outlast its memory.
        UnregisterScriptDataFile(header);
        MemFreeRaw(object);
    }
    return true;
}
