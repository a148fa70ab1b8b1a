#pragma once
// Resources that level command files load and unload by a 16-byte id: a
// list of resource handlers, each able to load some type names, and the
// registry of what is loaded, so that a resource loads once, unloads by id
// and is swept away when the level is reset or cleared.

#include "platform/rw/rw_stream.h"

#include <cstdint>

struct ResourceId {
    std::uint32_t words[4] = {0, 0, 0, 0};
    friend bool operator==(const ResourceId&, const ResourceId&) = default;
};

// A handler is one static object; it joins the handler list when it is
// built and leaves it when it is destroyed.
class CResourceHandler {
public:
    CResourceHandler();
    virtual ~CResourceHandler();
    CResourceHandler(const CResourceHandler&) = delete;
    CResourceHandler& operator=(const CResourceHandler&) = delete;

    virtual void Open() {}
    virtual void Close() {}
    virtual bool CanHandle(const char* type) const = 0;
    // The loaded object, or none. The stream holds `size` bytes of it;
    // `extra`, when given, receives a word kept with the record.
    virtual void* Load(const char* name, const char* type, const char* path, RwStream* stream, std::uint32_t size,
                       std::uint32_t* extra) = 0;
    virtual bool Unload(const char* type, void* object) = 0;

    CResourceHandler* NextHandler() const { return m_next; }

private:
    CResourceHandler* m_next = nullptr;
    CResourceHandler* m_previous = nullptr;
};

// The first handler in construction order that accepts the type, or none.
CResourceHandler* FindResourceHandler(const char* type);
CResourceHandler* FirstResourceHandler();

struct ResourceRecord {
    ResourceRecord* next;
    ResourceRecord* previous;
    char* name;  // none when empty
    char* type;  // none when empty
    void* data;  // never none
    std::uint32_t extra;
    std::int32_t keepCount;  // above 0: survives UnloadAllResources
    ResourceId id;
};

// Each out parameter is optional.
void* ResourceFindById(const ResourceId& id, const char** type, std::uint32_t* extra, const char** name);
void* ResourceLoad(const char* name, const ResourceId& id, const char* type, const char* path, RwStream* stream,
                   std::uint32_t size);
// The data when its record went, else 0 (kept, or refused by its handler).
void* ResourceRelease(void* data);
bool ResourceTryUnload(ResourceRecord* record);
bool UnloadAllResources();
bool ReleaseAllResources();
void KeepResource(void* data);
void OpenResourceHandlers();
void CloseResourceHandlers();
ResourceRecord* FirstResourceRecord();
int ResourceRecordCount();

// A resource header block of commands 1813 and 1814, read in place: the
// strings point into the block.
struct ResourceHeader {
    const char* name;
    ResourceId id;
    const char* type;
    const char* file;
    const char* path;
    std::uint32_t keep;
};
// False, with the reason, when a length runs past the block, a string is
// not terminated inside its length, or a string is 256 bytes or longer.
bool ParseResourceHeader(const unsigned char* block, std::uint32_t size, ResourceHeader* out, const char** reason);

void CmdUnloadResource(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdLoadResource(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdLoadResourceStreamed(const RwChunkHeaderInfo* header, RwStream* stream);
// 1807, 1813 and 1814.
void RegisterResourceCommands();
void UnregisterResourceCommands();
