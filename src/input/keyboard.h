#pragma once
// Keyboard hooks beside the pads. No keyboard device is offered: the hooks
// do nothing and the queries answer 0, unless a test drives them through
// the test hook below (characters typed, keys and modifiers held).

void KeyboardInit();
void KeyboardShutdown();
void KeyboardUpdate();
// The next typed character, 0 when none.
int KeyboardGetChar();
// USB HID key codes 0..255.
int KeyboardIsKeyDown(int key);
int KeyboardIsModifierDown(int modifier);
int KeyboardIsActive();

// Test hook: characters queue (at most 64 waiting; more are dropped),
// keys and modifiers stay down until released or reset.
void KeyboardTestTypeChar(int code);
void KeyboardTestSetKeyDown(int key, int down);
void KeyboardTestSetModifierDown(int modifier, int down);
void KeyboardTestReset();
