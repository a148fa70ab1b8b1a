// The on-screen keyboard under pad events and device characters of any
// code: the text never outgrows its maximum, the caret stays within it, the
// cursor on a key and the result one of its three words.
// Input: a first byte for the maximum length, then records of three bytes:
// kind (bit 0: 0 a pad event, 1 a device code), then two data bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/host_log.h"
#include "input/keyboard.h"
#include "ui/ui_keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The keyboard logs each layout it shows: not on every input.
    static const bool quiet = HostLogOpen("/dev/null");
    (void)quiet;
    if (size < 1) return 0;
    const int maxLength = data[0] % 40;
    KeyboardTestReset();
    cUiKeyboard keyboard(nullptr, nullptr, nullptr, nullptr, nullptr, sUiRect{200, 300, 440, 330},
                         sUiRect{0, 0, 4, 15}, maxLength, nullptr, nullptr);
    bool focused = false;
    for (std::size_t at = 1; at + 3 <= size; at += 3) {
        const std::uint8_t kind = data[at];
        if (kind == 0xFF && !focused) {
            cWidget::activate(&keyboard);
            focused = true;
            continue;
        }
        if ((kind & 1) == 0) {
            keyboard.handleEvent(sUiEvent{data[at + 1] % 16, data[at + 2] & 1});
        } else {
            // Small codes, the special codes above a byte, and wide ones.
            std::int32_t code = data[at + 1] | data[at + 2] << 8;
            if (kind & 2) code |= 0x10000;
            KeyboardTestTypeChar(code);
            keyboard.update(1.0f / 60.0f);
        }
        const int length = static_cast<int>(keyboard.getText().size());
        if (length > maxLength) std::abort();
        if (keyboard.getCaret() < 0 || keyboard.getCaret() > length) std::abort();
        if (keyboard.result() < 0 || keyboard.result() > 2) std::abort();
        if (focused && !keyboard.keyAt(keyboard.cursorColumn(), keyboard.cursorRow())) std::abort();
        if (keyboard.layout() < 0 || keyboard.layout() >= cUiKeyboard::kLayouts) std::abort();
    }
    KeyboardTestReset();
    return 0;
}
