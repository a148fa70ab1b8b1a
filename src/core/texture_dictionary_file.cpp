#include "core/texture_dictionary_file.h"

#include "core/file_in.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kSeekPiece = 256;

cFileIn* g_file = nullptr;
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

std::size_t HookRead(void* buffer, std::size_t size, std::size_t count, RwFileHandle) {
    if (!g_file || (size != 0 && count > static_cast<std::size_t>(-1) / size)) return 0;
    const std::size_t bytes = size * count;
    SavedTableIn saved;
    return g_file->ReadBytes(buffer, bytes) ? bytes : 0;
}

int HookEof(RwFileHandle) {
    if (!g_file) return 1;
    SavedTableIn saved;
    return g_file->IsEof() ? 1 : 0;
}

// Forward only, whatever the origin: the bytes are read and dropped, and
// the answer is always 0. A file that ends first stops the reading; the
// read that follows the seek finds nothing and fails the load there.
int HookSeek(RwFileHandle, long offset, int) {
    if (!g_file || offset <= 0) return 0;
    SavedTableIn saved;
    unsigned char scratch[kSeekPiece];
    for (auto left = static_cast<unsigned long>(offset); left > 0;) {
        const std::size_t n = left < kSeekPiece ? left : kSeekPiece;
        if (!g_file->ReadBytes(scratch, n)) break;
        left -= n;
    }
    return 0;
}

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
    g_hooked = false;
    return true;
}

bool TxdFileInterfaceHooked() { return g_hooked; }

void TxdFileInterfaceSetFile(cFileIn* file) { g_file = file; }

RwTexture* LoadTextureDictionaryFile(const char* name) {
    cFileIn* file = nullptr;
    cFileIn::Open(name, file);
    if (!file) return nullptr;
    if (!HookTxdFileInterface(".txd")) {
        delete file;
        return nullptr;
    }
    g_file = file;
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
