#pragma once
// The display stand-in for a person at the keyboard: an SDL2 window that
// shows every frame the graphics synthesiser stand-in shows (the pictures
// --shots writes), its events drained at each of those frames, and the
// devices that feed the pad stand-in.

#include <string>

struct KeyMap;

struct DisplayOptions {
    int scale = 0;  // 0: the largest whole multiple of 512x448 that fits the screen
    bool fullscreen = false;
    std::string title;          // the program's name
    bool feedPads = true;       // false while a pad script drives the pads
    bool verbose = false;       // the frame rate and counters once a second
    bool headless = false;      // tests: the window on SDL's dummy video driver, shown nowhere (and
                                // so never focused: the controllers' input comes through without it)
};

// Opens the window; false with the reason when there is no display or the
// window cannot be made.
bool DisplayOpen(const DisplayOptions& options, const KeyMap& keys, std::string& error);
void DisplayClose();
bool DisplayIsOpen();
// Shows a frame and drains the window's events (the graphics stand-in's
// show hook calls it for every frame, drawn or held).
void DisplayShowFrame();
// Drains the window's and the devices' events and feeds the pads.
void DisplayPumpEvents();
// Called once when the player closes the window or presses the quit
// binding.
void DisplaySetQuitHandler(void (*quit)());
// Where the lines for the log go (window place, devices, counters).
void DisplaySetLogSink(void (*sink)(const char* line));
// The window's place on the screen and its size in pixels.
void DisplayWindowRect(int* x, int* y, int* w, int* h);
