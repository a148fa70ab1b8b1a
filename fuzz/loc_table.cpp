// A localised text table (.loc): loading it into each group's table never
// reads past the bytes read, and every key it holds looks up a terminated
// text inside the table.

#include "core/loc_tables.h"
#include "core/loc_text.h"
#include "fuzz_disc.h"
#include "input_balance.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The group files of the current language; the groups differ in size.
constexpr const char* kFiles[eLocGroupCount] = {"LOC/US/GLOBAL.loc", "LOC/US/INGAME.loc", "LOC/US/EULA.loc"};
constexpr int kMaxKeysLookedUp = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    for (const char* file : kFiles) FuzzDiscWrite(file, data, size);
    LocSetLanguage(eLocEnglish);
    for (int g = 0; g < eLocGroupCount; ++g) LocLoadGroup(g);
    // The keys as the file lays them out after its 8-byte header.
    std::size_t at = 8;
    for (int n = 0; n < kMaxKeysLookedUp && at < size; ++n) {
        const void* nul = std::memchr(data + at, 0, size - at);
        if (!nul) break;
        const std::string key(reinterpret_cast<const char*>(data + at));
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) + 1;
        for (int g = 0; g < eLocGroupCount; ++g) {
            const std::string text = LocText(key.c_str(), g);
            if (text.size() > kLocTextChars) std::abort();
            LocTextFormat2(key.c_str(), "first", "second", g);
        }
    }
    LocText("NO_SUCH_KEY", eLocGroupIngame);
    for (int g = 0; g < eLocGroupCount; ++g) LocUnloadGroup(g);
    return 0;
}
