/*
 * Answers the keyboard queries from state in memory that the test calls fill: a ring of typed
 * characters and two bit sets for keys and modifiers.
 */
#include "input/keyboard.h"

#include <bitset>

namespace {

constexpr int kQueued = 64;
constexpr int kKeys = 256;

// File scope: what the test hook has typed and holds down, as a device would.
struct sTestKeyboard {
    int chars[kQueued] = {};
    int head = 0;
    int count = 0;
    std::bitset<kKeys> keys;
    std::bitset<kKeys> modifiers;
};
sTestKeyboard g_test;

bool InRange(int key) { return key >= 0 && key < kKeys; }

}  // namespace

void KeyboardInit() {}
void KeyboardShutdown() {}
void KeyboardUpdate() {}

// Takes the oldest character and steps head round the ring, from slot 63 back to slot 0.
int KeyboardGetChar() {
    if (g_test.count == 0) return 0;
    const int c = g_test.chars[g_test.head];
    g_test.head = (g_test.head + 1) % kQueued;
    --g_test.count;
    return c;
}

int KeyboardIsKeyDown(int key) { return InRange(key) && g_test.keys[static_cast<std::size_t>(key)] ? 1 : 0; }

int KeyboardIsModifierDown(int modifier) {
    return InRange(modifier) && g_test.modifiers[static_cast<std::size_t>(modifier)] ? 1 : 0;
}

int KeyboardIsActive() { return 0; }

void KeyboardTestTypeChar(int code) {
    // Code 0 cannot be queued, as KeyboardGetChar returns 0 for an empty queue.
    if (code == 0 || g_test.count == kQueued) return;
    // The free slot lies count places past head: head 62 with 3 waiting gives slot 1.
    g_test.chars[(g_test.head + g_test.count) % kQueued] = code;
    ++g_test.count;
}

void KeyboardTestSetKeyDown(int key, int down) {
    if (InRange(key)) g_test.keys[static_cast<std::size_t>(key)] = down != 0;
}

void KeyboardTestSetModifierDown(int modifier, int down) {
    if (InRange(modifier)) g_test.modifiers[static_cast<std::size_t>(modifier)] = down != 0;
}

void KeyboardTestReset() { g_test = sTestKeyboard{}; }
