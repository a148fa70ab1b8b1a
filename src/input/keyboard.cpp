#include "input/keyboard.h"

void KeyboardInit() {}
void KeyboardShutdown() {}
void KeyboardUpdate() {}
int KeyboardGetChar() { return 0; }
int KeyboardIsKeyDown(int) { return 0; }
int KeyboardIsModifierDown(int) { return 0; }
int KeyboardIsActive() { return 0; }
