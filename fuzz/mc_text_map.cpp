// The memory-card text map MC.CSV: a load in any language, allocated or in
// a caller's buffer, leaves every slot none or pointing at a terminated text
// inside its block (or "No Translation"), and the heap gets everything back;
// relabelling string objects from the same file gives each a text of at
// most 1023 characters.

#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "fuzz_disc.h"
#include "input_balance.h"
#include "platform/rw/rt2d_object_string.h"
#include "shell/mc_text_bank.h"
#include "shell/text_map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void CheckSlots(const char* block, std::size_t capacity) {
    for (int id = 0; id < eMcTextCount; ++id) {
        const char* text = McText(static_cast<McTextId>(id));
        if (!text) {
            if (block) std::abort();  // a load that worked fills every slot
            continue;
        }
        if (text == kNoTranslation) continue;
        if (!block || text < block || text >= block + capacity) std::abort();
        if (!std::memchr(text, 0, static_cast<std::size_t>(block + capacity - text))) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = false;
    if (!ready) {
        ProfileDefaults();
        ready = true;
    }
    const InputBalance balance;
    FuzzDiscWrite("SHELL/FEND/INSTANCE/SKY/MC.CSV", data, size);
    SettingsRecord* record = GetSettingsRecord();
    const std::uint32_t language = size > 0 ? data[0] % 8 : 0;
    record->language = language;
    char* block = MenuTextBankLoad(nullptr, 0);
    CheckSlots(block, size + 1);
    MenuTextBankClear();
    if (block) MemFree(block);
    // In a buffer of the file's size and twice that.
    for (std::size_t extra : {std::size_t{0}, size + 1}) {
        std::vector<char> buffer(size + extra + 1);
        char* inBuffer = MenuTextBankLoad(buffer.data(), buffer.size());
        if (inBuffer) {
            if (inBuffer != buffer.data() + size) std::abort();
            CheckSlots(inBuffer, buffer.size() - size);
        }
        MenuTextBankClear();
    }
    Rt2dObject* objects[3] = {Rt2dObjectStringCreate("$MCYes", nullptr), Rt2dObjectStringCreate("$MCNo", nullptr),
                              Rt2dObjectStringCreate("$builddate", nullptr)};
    if (TextMapApplyToStrings(objects, 3, "SHELL\\FEND\\INSTANCE\\SKY\\MC.CSV") != 1) std::abort();
    for (Rt2dObject* o : objects) {
        if (std::strlen(Rt2dObjectStringGetString(o)) > 1023) std::abort();
        Rt2dObjectDestroy(o);
    }
    return 0;
}
