#include "core/file_in.h"

#include "core/assert_check.h"
#include "core/heap_layer.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kPathSize = 256;
// The engine keeps one file table for the program; looked up on first use.
RwFileFunctions* g_table = nullptr;
const char* const kPrefix = "";

RwFileFunctions* Table() {
    if (!g_table) g_table = RwOsGetFileInterface();
    return g_table;
}

}  // namespace

// Objects live on the heap layer; an exhausted heap gives none.
void* cFileIn::operator new(std::size_t size, const std::nothrow_t&) noexcept { return MemAlloc(size); }

void cFileIn::operator delete(void* p) { MemFree(p); }

void cFileIn::Open(const char* name, cFileIn*& out) {
    out = nullptr;
    RwFileFunctions* table = Table();
    if (!name || !table->rwfopen) return;
    std::size_t prefixLen = std::strlen(kPrefix);
    std::size_t nameLen = std::strlen(name);
    // A name that does not fit the path buffer fails the open.
    if (prefixLen + nameLen >= kPathSize) return;
    char path[kPathSize];
    std::memcpy(path, kPrefix, prefixLen);
    std::memcpy(path + prefixLen, name, nameLen + 1);
    RwFileHandle h = table->rwfopen(path, "rb");
    if (!h) return;
    out = new (std::nothrow) cFileIn(h);
    if (!out) table->rwfclose(h);
}

cFileIn::~cFileIn() {
    RwFileFunctions* table = Table();
    if (table->rwfclose) table->rwfclose(m_handle);
}

bool cFileIn::ReadBytes(void* buffer, std::size_t n) {
    RwFileFunctions* table = Table();
    if (!table->rwfread) return false;
    return table->rwfread(buffer, 1, n, m_handle) == n;
}

bool cFileIn::Read(void* buffer, std::size_t elementSize, std::size_t count, std::size_t capacity) {
    // Overflow-safe form of capacity >= elementSize * count.
    bool fits = elementSize == 0 || count <= capacity / elementSize;
    if (!fits) {
        AssertCheck(false, "Shared/fileIO/cFileIn", 159, nullptr, eAssertAlwaysFails);
        return false;
    }
    return ReadBytes(buffer, elementSize * count);
}

bool cFileIn::ReadU32(std::uint32_t& out) { return ReadBytes(&out, 4); }

bool cFileIn::ReadString(char* out, std::size_t maxBytes) {
    std::size_t stored = 0;
    for (;;) {
        char c;
        bool ok = ReadBytes(&c, 1);
        // The pack flags the end as soon as its last byte is read, so the
        // terminator itself may arrive with the end flag set.
        if (!ok || stored >= maxBytes || (c != '\0' && IsEof())) {
            if (maxBytes) out[0] = '\0';
            return false;
        }
        out[stored++] = c;
        if (c == '\0') return true;
    }
}

long cFileIn::Size() {
    RwFileFunctions* table = Table();
    if (!table->rwftell || !table->rwfseek) return -1;
    const long here = table->rwftell(m_handle);
    if (here < 0 || table->rwfseek(m_handle, 0, SEEK_END) != 0) return -1;
    const long end = table->rwftell(m_handle);
    if (table->rwfseek(m_handle, here, SEEK_SET) != 0) return -1;
    return end >= 0 ? end : -1;
}

bool cFileIn::IsEof() {
    RwFileFunctions* table = Table();
    return table->rwfeof && table->rwfeof(m_handle) != 0;
}
