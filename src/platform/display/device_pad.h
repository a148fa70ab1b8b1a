#pragma once
// The devices behind the pad stand-in: the keyboard and mouse and the first
// game controller hold port 0, a second controller port 1. Each frame their
// state becomes the ports' input through the key map; a controller that
// comes or goes is a pad put back or pulled out. The keys held are those the
// queue's key events say, so events pushed into it type as keys do.

#include <SDL.h>

struct KeyMap;

void DevicePadOpen(const KeyMap& keys, bool feedPorts, void (*log)(const char* line));
void DevicePadClose();
// One event of the window's queue; true when it was the quit binding.
bool DevicePadHandleEvent(const SDL_Event& event);
// The frame's input into the ports (nothing while a script drives them).
void DevicePadFeed();
int DevicePadControllers();
