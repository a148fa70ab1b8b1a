// ZEB.PAK from the disc: opening it, looking names up and reading the
// entries through the hooks it lays never reads outside the pack file or
// an entry, and closing it puts the file functions back.

#include "core/file_in.h"
#include "core/pack_file.h"
#include "fuzz_disc.h"
#include "input_balance.h"
#include "platform/rw/rw_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The names the seeds pack; a mutated directory moves, resizes or drops them.
constexpr const char* kNames[] = {"A.TXT", "LINES.TXT", "DATA\\SIXTY.BIN", "cdrom0:data\\sixty.bin;1", "NONE.BIN"};

void ReadAround(RwFileFunctions& t, RwFileHandle h) {
    char buffer[40];
    while (t.rwfread(buffer, 1, 7, h) == 7) {
    }
    t.rwfeof(h);
    t.rwfseek(h, -3, SEEK_END);
    t.rwfread(buffer, 4, 2, h);
    t.rwfseek(h, 1, SEEK_SET);
    t.rwfseek(h, 5, SEEK_CUR);
    if (t.rwftell(h) < 0) std::abort();
    for (int i = 0; i < 8 && t.rwfgets(buffer, sizeof buffer, h); ++i) {
    }
    t.rwfseek(h, 0, SEEK_SET);
    t.rwfgets(buffer, 2, h);
    t.rwfread(buffer, 1, sizeof buffer, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    FuzzDiscWrite(kPackFileName, data, size);
    RwFileFunctions before = *RwOsGetFileInterface();
    if (PackOpen() == 1) {
        RwFileFunctions& t = *RwOsGetFileInterface();
        for (const char* name : kNames) {
            const PackEntry* entry = PackFindEntry(name);
            if (!entry) continue;
            RwFileHandle h = t.rwfopen(name, "rb");
            if (!h) continue;
            if (PackSlotFileSize(h) != entry->size) std::abort();
            ReadAround(t, h);
            t.rwfclose(h);
        }
        // Every slot at once, and one more.
        RwFileHandle held[kPackSlots];
        for (RwFileHandle& h : held) h = t.rwfopen(kNames[0], "rb");
        for (RwFileHandle h : held)
            if (h) t.rwfclose(h);
        // The readers above the table: file input and a file stream.
        cFileIn* in = nullptr;
        cFileIn::Open(kNames[1], in);
        if (in) {
            std::uint32_t word = 0;
            char text[16];
            while (in->ReadU32(word)) {
            }
            in->ReadString(text, sizeof text);
            delete in;
        }
        if (RwStream* s = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, kNames[2])) {
            RwChunkHeaderInfo header{};
            while (RwStreamReadChunkHeaderInfo(s, &header) && RwStreamSkip(s, header.length)) {
            }
            RwStreamClose(s, nullptr);
        }
        PackClose();
    }
    if (RwOsGetFileInterface()->rwfopen != before.rwfopen) std::abort();
    return 0;
}
