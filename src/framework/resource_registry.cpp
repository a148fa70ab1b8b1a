/*
 * Keeps two linked lists: the handlers, which join in construction order, and the records of
 * loaded resources, newest first. A load picks the first handler that accepts the type name, lets
 * it read the stream, and puts a record of the result at the head of the list. Unloading finds the
 * handler again from the type name stored in the record, and a keep count above zero blocks it.
 * The three level commands drive this by resource id: they parse a header block, check that the id
 * is not loaded yet, and go through ResourceLoad or ResourceRelease.
 */
#include "framework/resource_registry.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/system_commands.h"
#include "platform/rw/rw_file_functions.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kRecordTag = 2;
constexpr std::size_t kNameBuffer = 256;

// A registry filled by static registration of the resource handlers, and its loaded records.
// Handlers in construction order; zero-initialised before any constructor runs.
CResourceHandler* g_firstHandler = nullptr;
CResourceHandler* g_lastHandler = nullptr;

// The records of every handler's loaded resources, found by name from any area.
ResourceRecord* g_records = nullptr;

// Gives a heap copy that the record owns, or null for null text, empty text or a failed
// allocation. "abc" takes 4 bytes, the terminator included.
char* CopyOrNone(const char* text) {
    if (!text || !*text) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MemAllocTagged(n, kRecordTag));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

ResourceRecord* FindRecordById(const ResourceId& id) {
    for (ResourceRecord* r = g_records; r; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

// Searches from the newest record, so if two records held the same pointer the later load would be
// found.
ResourceRecord* FindRecordByData(const void* data) {
    for (ResourceRecord* r = g_records; r; r = r->next)
        if (r->data == data) return r;
    return nullptr;
}

void ToForwardSlashes(char* text) {
    for (; *text; ++text)
        if (*text == '\\') *text = '/';
}

// The file's size through the file functions; false when it cannot be opened.
bool FileSize(const char* name, std::uint32_t* size) {
    RwFileFunctions* f = RwOsGetFileInterface();
    if (!f->rwfopen || !f->rwfclose || !f->rwfseek || !f->rwftell) return false;
    RwFileHandle h = f->rwfopen(name, "rb");
    if (!h) return false;
    // A failed seek becomes -1, which takes the same failure path as a failed tell, after the
    // handle has been closed.
    long end = f->rwfseek(h, 0, SEEK_END) == 0 ? f->rwftell(h) : -1;
    f->rwfclose(h);
    if (end < 0 || end > 0xFFFFFFFFl) return false;
    *size = static_cast<std::uint32_t>(end);
    return true;
}

// Loads the file a header names. The size is measured first through a separate handle, because the
// handler is told how many bytes the stream holds.
void* LoadResourceFile(const ResourceHeader& h) {
    char file[kNameBuffer];
    char path[kNameBuffer];
    // The header strings are const and point into the command payload, so the slashes are changed
    // in local copies. The parser accepts at most 255 characters, which fit here with their
    // terminator.
    std::snprintf(file, sizeof file, "%s", h.file ? h.file : "");
    std::snprintf(path, sizeof path, "%s", h.path ? h.path : "");
    ToForwardSlashes(file);
    ToForwardSlashes(path);
    std::uint32_t size = 0;
    if (!FileSize(file, &size)) {
        HostLog("resources: %s cannot be opened; resource %s not loaded\n", file, h.name ? h.name : "(unnamed)");
        return nullptr;
    }
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file);
    if (!stream) return nullptr;
    void* data = ResourceLoad(h.name, h.id, h.type, path, stream, size);
    RwStreamClose(stream, nullptr);
    return data;
}

}  // namespace

// Appends to the tail, which makes construction order the search order. The list ends are plain
// pointers set to null before any constructor runs, so handlers in different files can register in
// any order.
CResourceHandler::CResourceHandler() {
    m_previous = g_lastHandler;
    if (g_lastHandler)
        g_lastHandler->m_next = this;
    else
        g_firstHandler = this;
    g_lastHandler = this;
}

// Unlinks from either end or the middle. When the sole handler goes, both list ends become null.
CResourceHandler::~CResourceHandler() {
    if (m_previous)
        m_previous->m_next = m_next;
    else
        g_firstHandler = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    else
        g_lastHandler = m_previous;
}

CResourceHandler* FirstResourceHandler() { return g_firstHandler; }

// A missing type is passed as an empty string, so CanHandle is not given null. When several
// handlers accept a type, the one built first wins.
CResourceHandler* FindResourceHandler(const char* type) {
    for (CResourceHandler* h = g_firstHandler; h; h = h->NextHandler())
        if (h->CanHandle(type ? type : "")) return h;
    return nullptr;
}

void* ResourceFindById(const ResourceId& id, const char** type, std::uint32_t* extra, const char** name) {
    ResourceRecord* r = FindRecordById(id);
    if (!r) return nullptr;
    if (type) *type = r->type;
    if (extra) *extra = r->extra;
    if (name) *name = r->name;
    return r->data;
}

// Does not look for a record that already has this id; the load commands do that before they call.
// The name and type are copied, so the caller may free its strings afterwards. Null means no
// handler, a failed load or no memory for the record.
void* ResourceLoad(const char* name, const ResourceId& id, const char* type, const char* path, RwStream* stream,
                   std::uint32_t size) {
    CResourceHandler* handler = FindResourceHandler(type);
    if (!handler) return nullptr;
    std::uint32_t extra = 0;
    void* data = handler->Load(name, type, path, stream, size, &extra);
    if (!data) return nullptr;
    auto* r = static_cast<ResourceRecord*>(MemAllocTagged(sizeof(ResourceRecord), kRecordTag));
    if (!r) {
        // Without a record nothing could unload it: give it back at once.
        handler->Unload(type, data);
        return nullptr;
    }
    *r = ResourceRecord{g_records, nullptr, CopyOrNone(name), CopyOrNone(type), data, extra, 0, id};
    // The old head must point back to the new record before g_records moves on, or unlinking from
    // the middle would break the chain.
    if (g_records) g_records->previous = r;
    g_records = r;
    return data;
}

// Frees the record on success, so the caller must not touch it after true. On false the record
// stays linked and whole, and a later call can try again.
bool ResourceTryUnload(ResourceRecord* r) {
    if (!r || r->keepCount > 0) return false;
    CResourceHandler* handler = FindResourceHandler(r->type);
    // The handler goes first: the record is unlinked and freed only once the object itself has
    // been given up.
    if (!handler || !handler->Unload(r->type ? r->type : "", r->data)) return false;
    MemFree(r->name);
    MemFree(r->type);
    if (r->previous)
        r->previous->next = r->next;
    else
        g_records = r->next;
    if (r->next) r->next->previous = r->previous;
    MemFree(r);
    return true;
}

// The returned pointer only reports success, since the object behind it has already been unloaded.
// Null data matches no record, because ResourceLoad never records null.
void* ResourceRelease(void* data) {
    ResourceRecord* r = FindRecordByData(data);
    return r && ResourceTryUnload(r) ? data : nullptr;
}

bool UnloadAllResources() {
    bool all = true;
    for (ResourceRecord* r = g_records; r;) {
        // The next pointer is read before the unload, which frees the record. One refusal does not
        // stop the sweep; it only turns the result false. An empty list gives true.
        ResourceRecord* next = r->next;
        if (!ResourceTryUnload(r)) all = false;
        r = next;
    }
    return all;
}

bool ReleaseAllResources() {
    // Clearing the keep counts first lets the sweep take kept resources too. A handler can still
    // refuse, and then the result is false.
    for (ResourceRecord* r = g_records; r; r = r->next) r->keepCount = 0;
    return UnloadAllResources();
}

// Each call adds one to the count, and ReleaseAllResources sets it back to zero in one go. Data
// without a record is ignored.
void KeepResource(void* data) {
    if (ResourceRecord* r = data ? FindRecordByData(data) : nullptr) ++r->keepCount;
}

void OpenResourceHandlers() {
    for (CResourceHandler* h = g_firstHandler; h; h = h->NextHandler()) h->Open();
}

void CloseResourceHandlers() {
    for (CResourceHandler* h = g_firstHandler; h; h = h->NextHandler()) h->Close();
}

ResourceRecord* FirstResourceRecord() { return g_records; }

int ResourceRecordCount() {
    int n = 0;
    for (ResourceRecord* r = g_records; r; r = r->next) ++n;
    return n;
}

// Reads, in order, the name, the 16-byte id, the type, file and path strings, and the keep word.
// Each string is a 4-byte length followed by that many bytes. With four empty strings the block
// needs 4 + 16 + 4 + 4 + 4 + 4 = 36 bytes; bytes after the keep word are ignored. On failure the
// output may be partly filled.
bool ParseResourceHeader(const unsigned char* block, std::uint32_t size, ResourceHeader* out, const char** reason) {
    std::uint32_t at = 0;
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    // The position never passes size, so size - at cannot wrap below zero. The word is copied out
    // because string lengths can leave it at an unaligned address.
    auto word = [&](std::uint32_t* v) {
        if (size - at < 4) return false;
        std::memcpy(v, block + at, 4);
        at += 4;
        return true;
    };
    auto text = [&](const char** s) {
        std::uint32_t n;
        if (!word(&n)) return fail("the header ends before a string length");
        if (n > size - at) return fail("a string runs past the end of the header");
        if (n == 0) {
            *s = nullptr;
            return true;
        }
        // The terminator may come before the end of the counted bytes. For length 8 holding "abc",
        // it is found at offset 3, yet the position moves on by 8, past the padding.
        const void* nul = std::memchr(block + at, 0, n);
        if (!nul) return fail("a string is not terminated inside its length");
        if (static_cast<const unsigned char*>(nul) - (block + at) >= static_cast<std::ptrdiff_t>(kNameBuffer))
            return fail("a string is 256 bytes or longer");
        *s = *reinterpret_cast<const char*>(block + at) ? reinterpret_cast<const char*>(block + at) : nullptr;
        at += n;
        return true;
    };
    if (!text(&out->name)) return false;
    if (size - at < sizeof out->id.words) return fail("the header ends inside the resource id");
    std::memcpy(out->id.words, block + at, sizeof out->id.words);
    at += sizeof out->id.words;
    if (!text(&out->type) || !text(&out->file) || !text(&out->path)) return false;
    if (!word(&out->keep)) return fail("the header ends before the keep flag");
    return true;
}

void CmdUnloadResource(const RwChunkHeaderInfo* header, RwStream* stream) {
    HeapLevelMemoryChanged();
    ResourceId id;
    if (header->length < sizeof id.words || RwStreamRead(stream, id.words, sizeof id.words) != sizeof id.words) {
        HostLog("command stream: command 1807 holds no whole resource id; skipped\n");
        return;
    }
    // An unknown id is ignored, and a kept resource stays loaded because ResourceTryUnload refuses
    // it.
    if (ResourceRecord* r = FindRecordById(id)) ResourceRelease(r->data);
}

void CmdLoadResource(const RwChunkHeaderInfo* header, RwStream* stream) {
    HeapLevelMemoryChanged();
    unsigned char* payload = ReadCommandPayload(header, stream);
    if (!payload) return;
    ResourceHeader h{};
    const char* reason = nullptr;
    if (!ParseResourceHeader(payload, header->length, &h, &reason)) {
        HostLog("command stream: command 1813 skipped: %s\n", reason);
    } else if (!FindRecordById(h.id)) {
        void* data = LoadResourceFile(h);
        if (h.keep && data) KeepResource(data);
    }
    // The payload can go only now, since the strings in the parsed header point into it.
    MemFree(payload);
}

// The payload is a header size, the header block, a data size, the data and possibly padding. The
// size checks subtract the 8 bytes of the two size words: with a payload of 100 and a header of
// 36, the data may take at most 56.
void CmdLoadResourceStreamed(const RwChunkHeaderInfo* header, RwStream* stream) {
    HeapLevelMemoryChanged();
    const std::uint32_t size = header->length;
    const std::uint32_t start = RwStreamGetPosition(stream);
    std::uint32_t headerSize = 0;
    // Both size words lie inside the payload, so a bad header size cannot
    // take the data size from the next command.
    if (size < 8 || !RwStreamReadUInt32(stream, &headerSize, 4) || headerSize > size - 8) {
        HostLog("command stream: command 1814 skipped: its header size runs past the payload\n");
        return;
    }
    auto* block = static_cast<unsigned char*>(MemAllocTagged(headerSize ? headerSize : 1, kRecordTag));
    if (!block) {
        HostLog("command stream: command 1814 skipped: no memory for its header\n");
        return;
    }
    std::uint32_t dataSize = 0;
    ResourceHeader h{};
    const char* reason = nullptr;
    if (RwStreamRead(stream, block, headerSize) != headerSize ||
        !RwStreamReadUInt32(stream, &dataSize, 4)) {
        HostLog("command stream: command 1814 skipped: the payload is cut short\n");
    } else if (dataSize > size - 8 - headerSize) {
        HostLog("command stream: command 1814 skipped: its data size runs past the payload\n");
    } else if (!ParseResourceHeader(block, headerSize, &h, &reason)) {
        HostLog("command stream: command 1814 skipped: %s\n", reason);
    } else if (FindRecordById(h.id)) {
        RwStreamSkip(stream, dataSize);
    } else {
        // The handler reads from a stream over exactly the data, so a
        // malformed resource cannot carry the replay past its payload.
        auto* data = static_cast<unsigned char*>(MemAllocTagged(dataSize ? dataSize : 1, kRecordTag));
        if (!data) {
            HostLog("command stream: command 1814 skipped: no memory for %u bytes of data\n", dataSize);
            RwStreamSkip(stream, dataSize);
        } else if (RwStreamRead(stream, data, dataSize) != dataSize) {
            HostLog("command stream: command 1814 skipped: the payload is cut short\n");
        } else {
            // The memory stream reads straight from this buffer, which is freed after the stream
            // closes, so a loaded object must not keep pointers into it.
            RwMemory memory{data, dataSize};
            RwStream* sub = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
            void* loaded = sub ? ResourceLoad(h.name, h.id, h.type, "", sub, dataSize) : nullptr;
            if (sub) RwStreamClose(sub, nullptr);
            if (h.keep && loaded) KeepResource(loaded);
        }
        MemFree(data);
    }
    MemFree(block);
    // Whatever of the payload is left (padding included) is skipped.
    std::uint32_t consumed = RwStreamGetPosition(stream) - start;
    if (consumed < size) RwStreamSkip(stream, size - consumed);
}

void RegisterResourceCommands() {
    SystemCommandRegister(eCmdUnloadResource, CmdUnloadResource);
    SystemCommandRegister(eCmdLoadResource, CmdLoadResource);
    SystemCommandRegister(eCmdLoadResourceStreamed, CmdLoadResourceStreamed);
}

void UnregisterResourceCommands() {
    SystemCommandUnregister(eCmdUnloadResource);
    SystemCommandUnregister(eCmdLoadResource);
    SystemCommandUnregister(eCmdLoadResourceStreamed);
}
