#include "core/texture_dictionary_file.h"

#include "core/file_in.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kSeekPiece = 256;

// The hook's state, to g_hookedTable: one file at a time is served through the engine's global file table.
cFileIn* g_file = nullptr;
// Where the engine's stream stands in the file, and how much of the file has
// been read (the two differ by a seek not yet served); the file's size, or
// -1 when its table cannot tell it.
long g_position = 0;
long g_consumed = 0;
long g_size = -1;
char g_extension[16] = "";
bool g_hooked = false;
RwFileFunctions g_saved{};
RwFileFunctions g_hookedTable{};

// The file's own reads go through the table as it was before the hook.
class SavedTableIn {
public:
    SavedTableIn() { *RwOsGetFileInterface() = g_saved; }
    ~SavedTableIn() { *RwOsGetFileInterface() = g_hookedTable; }
    SavedTableIn(const SavedTableIn&) = delete;
    SavedTableIn& operator=(const SavedTableIn&) = delete;
};

bool Answers(const char* name) { return name && g_extension[0] && std::strstr(name, g_extension) != nullptr; }

bool HookExist(const char* name) { return Answers(name); }

RwFileHandle HookOpen(const char* name, const char*) { return Answers(name) ? 1 : 0; }

// The file stays open: the load deletes it.
int HookClose(RwFileHandle) { return 1; }

// The bytes a seek passed over are read and dropped, in pieces of 256, when
// the next read comes (the saved table is in place). False when the file
// ends first.
bool CatchUp() {
    unsigned char scratch[kSeekPiece];
    while (g_consumed < g_position) {
        const auto left = static_cast<unsigned long>(g_position - g_consumed);
        const std::size_t n = left < kSeekPiece ? left : kSeekPiece;
        if (!g_file->ReadBytes(scratch, n)) {
            g_position = g_consumed;
            return false;
        }
        g_consumed += static_cast<long>(n);
    }
    return true;
}

std::size_t HookRead(void* buffer, std::size_t size, std::size_t count, RwFileHandle) {
    if (!g_file || (size != 0 && count > static_cast<std::size_t>(-1) / size)) return 0;
    const std::size_t bytes = size * count;
    SavedTableIn saved;
    if (!CatchUp() || !g_file->ReadBytes(buffer, bytes)) return 0;
    g_consumed += static_cast<long>(bytes);
    g_position = g_consumed;
    return bytes;
}

int HookEof(RwFileHandle) {
    if (!g_file) return 1;
    if (g_size >= 0 && g_position != g_consumed) return g_position >= g_size ? 1 : 0;
    SavedTableIn saved;
    return g_file->IsEof() ? 1 : 0;
}

// The file reads forward only: a seek moves the place the next read starts
// at, anywhere from what has been read to the file's end (the end only when
// its size is known); the bytes passed are read and dropped then. 0 done,
// -1 refused (the place stays).
int HookSeek(RwFileHandle, long offset, int origin) {
    if (!g_file) return -1;
    long target = 0;
    switch (origin) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = g_position + offset; break;
        case SEEK_END:
            if (g_size < 0) return -1;
            target = g_size + offset;
            break;
        default: return -1;
    }
    if (target < g_consumed || (g_size >= 0 && target > g_size)) return -1;
    g_position = target;
    return 0;
}

long HookTell(RwFileHandle) { return g_file ? g_position : -1; }

RwTexture* KeepFirst(RwTexture* texture, void* data) {
    *static_cast<RwTexture**>(data) = texture;
    return nullptr;
}

}  // namespace

bool HookTxdFileInterface(const char* extension) {
    if (g_hooked) return false;
    RwFileFunctions* table = RwOsGetFileInterface();
    g_saved = *table;
    g_hookedTable = RwFileFunctions{};
    g_hookedTable.rwfexist = HookExist;
    g_hookedTable.rwfopen = HookOpen;
    g_hookedTable.rwfclose = HookClose;
    g_hookedTable.rwfread = HookRead;
    g_hookedTable.rwfeof = HookEof;
    g_hookedTable.rwfseek = HookSeek;
    g_hookedTable.rwftell = HookTell;
    *table = g_hookedTable;
    std::snprintf(g_extension, sizeof g_extension, "%s", extension ? extension : "");
    g_hooked = true;
    return true;
}

bool UnhookTxdFileInterface() {
    if (!g_hooked) return false;
    *RwOsGetFileInterface() = g_saved;
    g_extension[0] = '\0';
    g_file = nullptr;
    g_position = g_consumed = 0;
    g_size = -1;
    g_hooked = false;
    return true;
}

bool TxdFileInterfaceHooked() { return g_hooked; }

void TxdFileInterfaceSetFile(cFileIn* file) {
    g_file = file;
    g_position = g_consumed = 0;
    g_size = -1;
    if (!file) return;
    // The size through the file's own table, so that the engine's stream
    // learns its length from the hooked tell.
    if (g_hooked) {
        SavedTableIn saved;
        g_size = file->Size();
    } else {
        g_size = file->Size();
    }
}

RwTexture* LoadTextureDictionaryFile(const char* name) {
    cFileIn* file = nullptr;
    cFileIn::Open(name, file);
    if (!file) return nullptr;
    if (!HookTxdFileInterface(".txd")) {
        delete file;
        return nullptr;
    }
    TxdFileInterfaceSetFile(file);
    RwTexture* first = nullptr;
    if (RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name)) {
        RwUInt32 length = 0;
        RwTexDictionary* dict = nullptr;
        if (RwStreamFindChunk(stream, rwID_TEXDICTIONARY, &length, nullptr)) dict = RwTexDictionaryStreamRead(stream);
        RwStreamClose(stream, nullptr);
        if (dict) {
            RwTexDictionaryForAllTextures(dict, KeepFirst, &first);
            // A dictionary without textures has nothing to hand out.
            if (!first) RwTexDictionaryDestroy(dict);
        }
    }
    UnhookTxdFileInterface();
    delete file;
    return first;
}
