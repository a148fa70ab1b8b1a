#include "platform/display/device_pad.h"

#include "platform/display/key_map.h"
#include "platform/pad/pad_device.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>

namespace {

constexpr int kMaxControllers = 2;
// Stick deflection a pixel of mouse motion gives for that frame.
constexpr int kMouseStickPerPixel = 6;
// A controller axis past this (of 32767) presses the button it drives.
constexpr int kAxisPressAt = 8000;

struct Devices {
    KeyMap keys;
    bool feed = true;
    void (*log)(const char*) = nullptr;
    SDL_GameController* controllers[kMaxControllers] = {};
    // Instance ids, by which SDL reports a removal. Slot i feeds port i, and -1 marks it as empty
    // together with a null controller.
    SDL_JoystickID ids[kMaxControllers] = {-1, -1};
    int mouseX = 0, mouseY = 0;  // motion since the last frame
    bool port1Plugged = false;
    // The keys held, from the key events of the queue: SDL's own keyboard
    // state changes only with what its video driver reads, so events pushed
    // into the queue would reach the quit binding and nothing else.
    Uint8 held[SDL_NUM_SCANCODES] = {};
};

Devices g_dev;

void Log(const char* line) {
    if (g_dev.log) g_dev.log(line);
}

int Controllers() {
    int n = 0;
    for (SDL_GameController* c : g_dev.controllers) n += c != nullptr;
    return n;
}

// Takes a device index, as SDL's added event carries, while Remove takes an instance id. The
// lowest free slot is filled; with both taken, a further controller is ignored.
void Add(int deviceIndex) {
    for (int i = 0; i < kMaxControllers; ++i) {
        if (g_dev.controllers[i]) continue;
        SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
        if (!c) return;
        // The instance id is read from the opened controller, so a duplicate shows only now. SDL
        // counts openings, so closing the duplicate leaves the first one working.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        for (SDL_JoystickID known : g_dev.ids) {
            if (known == id) {
                SDL_GameControllerClose(c);  // already ours (the start-up scan and its event)
                return;
            }
        }
        g_dev.controllers[i] = c;
        g_dev.ids[i] = id;
        char line[160];
        std::snprintf(line, sizeof line, "display: game controller '%s' plugged in, port %d",
                      SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?", i);
        Log(line);
        return;
    }
}

// The other controller keeps its port: if port 0's is pulled out, port 1's does not move down, and
// the next one plugged in takes port 0.
void Remove(SDL_JoystickID id) {
    for (int i = 0; i < kMaxControllers; ++i) {
        if (g_dev.ids[i] != id) continue;
        SDL_GameControllerClose(g_dev.controllers[i]);
        g_dev.controllers[i] = nullptr;
        g_dev.ids[i] = -1;
        char line[96];
        std::snprintf(line, sizeof line, "display: game controller of port %d pulled out", i);
        Log(line);
    }
}

// Adds a deflection (-127..127) to a stick byte.
void Deflect(PadDeviceInput& in, int stickByte, int by) {
    // Summed as int and then clamped, so 200 + 127 is stored as 255 instead of wrapping to 71.
    int v = in.sticks[stickByte] + by;
    in.sticks[stickByte] = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void Press(PadDeviceInput& in, std::uint16_t bit, int amount) {
    const int index = PadPressureIndex(bit);
    // When two bindings press the same button, the stronger press stays, whatever their order.
    if (index >= 0 && in.pressure[index] > amount) amount = in.pressure[index];
    PadDeviceInputPress(&in, bit, static_cast<std::uint8_t>(amount));
}

// How far a binding's input is pressed, 0 to 255; a controller's stick axes
// give their signed value in axis.
int Amount(const KeyMapBinding& b, SDL_GameController* pad, const Uint8* keys, Uint32 mouse, int* axis) {
    switch (b.source) {
        case KeyMapSource::Key:
            return keys[b.code] ? 255 : 0;
        case KeyMapSource::MouseButton:
            return (mouse & SDL_BUTTON(b.code)) ? 255 : 0;
        case KeyMapSource::PadButton:
            return pad && SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b.code)) ? 255 : 0;
        case KeyMapSource::PadAxis: {
            // The raw value goes out through axis even below the press threshold, so stick axes
            // keep their small movements.
            const int v = pad ? SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(b.code)) : 0;
            *axis = v;
            const int magnitude = std::abs(v);
            // Amounts start at 62 for a magnitude of 8000; 16384 gives 16384 * 255 / 32767 = 127.
            // The test for 32767 also catches -32768, whose magnitude would otherwise scale past
            // 255.
            return magnitude < kAxisPressAt ? 0 : (magnitude >= 32767 ? 255 : magnitude * 255 / 32767);
        }
        case KeyMapSource::MouseMotion:
            // PortInput handles motion itself before it asks for an amount.
            return 0;
    }
    return 0;
}

// One port's input: the keyboard and mouse (port 0 only) and its controller.
PadDeviceInput PortInput(int port, const Uint8* keys, Uint32 mouse) {
    PadDeviceInput in;
    SDL_GameController* pad = g_dev.controllers[port];
    const bool desk = port == 0;
    for (const KeyMapBinding& b : g_dev.keys.bindings) {
        const bool deskInput = b.source == KeyMapSource::Key || b.source == KeyMapSource::MouseButton ||
                               b.source == KeyMapSource::MouseMotion;
        if (deskInput && !desk) continue;
        // Without this a port lacking a controller would still run its bindings, though they could
        // add nothing.
        if (!deskInput && !pad) continue;
        if (b.kind == KeyMapTargetKind::Quit) continue;
        if (b.kind == KeyMapTargetKind::Stick) {
            // Horizontal motion goes to the binding's stick byte and vertical to the one after it:
            // 10 pixels to the right add 60.
            Deflect(in, b.stickByte, g_dev.mouseX * kMouseStickPerPixel);
            Deflect(in, b.stickByte + 1, g_dev.mouseY * kMouseStickPerPixel);
            continue;
        }
        int axis = 0;
        const int amount = Amount(b, pad, keys, mouse, &axis);
        if (b.kind == KeyMapTargetKind::StickAxis) {
            // Scales -32768..32767 to -128..127. The division rounds toward zero, so an axis value
            // within 255 of the centre moves nothing.
            Deflect(in, b.stickByte, axis / 256);
        } else if (amount > 0 && b.kind == KeyMapTargetKind::StickHalf) {
            // A held key gives 255 * 128 / 255 = 128, a full deflection in the binding's
            // direction; an amount of 127 gives 63.
            Deflect(in, b.stickByte, b.direction * amount * 128 / 255);
        } else if (amount > 0 && b.kind == KeyMapTargetKind::Button) {
            Press(in, b.button, amount);
        }
    }
    return in;
}

}  // namespace

void DevicePadOpen(const KeyMap& keys, bool feedPorts, void (*log)(const char* line)) {
    g_dev.keys = keys;
    g_dev.feed = feedPorts;
    g_dev.log = log;
    g_dev.mouseX = g_dev.mouseY = 0;
    std::fill(std::begin(g_dev.held), std::end(g_dev.held), Uint8{0});
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) Add(i);
    }
    // Assumed plugged, so that the first feed without a second controller pulls the pad out of
    // port 1.
    g_dev.port1Plugged = true;
}

void DevicePadClose() {
    for (int i = 0; i < kMaxControllers; ++i) {
        if (g_dev.controllers[i]) SDL_GameControllerClose(g_dev.controllers[i]);
        g_dev.controllers[i] = nullptr;
        g_dev.ids[i] = -1;
    }
}

// Events that return early cannot be a quit binding. Key events are recorded first and then go on
// to the quit test, so a quit key also counts as held.
bool DevicePadHandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Add(e.cdevice.which);
            return false;
        case SDL_CONTROLLERDEVICEREMOVED:
            Remove(e.cdevice.which);
            return false;
        case SDL_MOUSEMOTION:
            g_dev.mouseX += e.motion.xrel;
            g_dev.mouseY += e.motion.yrel;
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The scancode indexes held, so it must lie inside the array.
            if (e.key.keysym.scancode > SDL_SCANCODE_UNKNOWN && e.key.keysym.scancode < SDL_NUM_SCANCODES)
                g_dev.held[e.key.keysym.scancode] = e.type == SDL_KEYDOWN ? 1 : 0;
            break;
        case SDL_WINDOWEVENT:
            // Keys let go outside the window send no event to it.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                std::fill(std::begin(g_dev.held), std::end(g_dev.held), Uint8{0});
            return false;
        default:
            break;
    }
    // Only the press itself quits; a release or the repeats of a held key do not.
    for (const KeyMapBinding& b : g_dev.keys.bindings) {
        if (b.kind != KeyMapTargetKind::Quit) continue;
        if (b.source == KeyMapSource::Key && e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == b.code)
            return true;
        if (b.source == KeyMapSource::MouseButton && e.type == SDL_MOUSEBUTTONDOWN && e.button.button == b.code)
            return true;
        if (b.source == KeyMapSource::PadButton && e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == b.code)
            return true;
    }
    return false;
}

void DevicePadFeed() {
    if (g_dev.feed) {
        const Uint8* keys = g_dev.held;
        // Mouse buttons come from SDL's current state, unlike the keys, which come from held.
        const Uint32 mouse = SDL_GetMouseState(nullptr, nullptr);
        PadStandInSetInput(0, PortInput(0, keys, mouse));
        // The second port holds a pad only while a second controller is there.
        const bool second = g_dev.controllers[1] != nullptr;
        if (second != g_dev.port1Plugged) {
            PadStandInPlug(1, second);
            g_dev.port1Plugged = second;
        }
        if (second) PadStandInSetInput(1, PortInput(1, keys, mouse));
    }
    // Cleared even when feeding is off, so each motion counts for one frame at most and does not
    // pile up.
    g_dev.mouseX = g_dev.mouseY = 0;
}

int DevicePadControllers() { return Controllers(); }
