#pragma once
// Keyboard hooks beside the pads. No keyboard is supported: the hooks do
// nothing and the queries answer 0.

void KeyboardInit();
void KeyboardShutdown();
void KeyboardUpdate();
int KeyboardGetChar();
int KeyboardIsKeyDown(int key);
int KeyboardIsModifierDown(int modifier);
int KeyboardIsActive();
