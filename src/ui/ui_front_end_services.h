#pragma once
// What the front end's own frame loop needs of the program around it: the
// begin and end of each of its frames, as the run loop has them (the pads'
// input moves on one frame; a frame that showed nothing is held).

struct UiFrontEndServices {
    void (*frameBegin)() = nullptr;
    void (*frameEnd)() = nullptr;
};

UiFrontEndServices& GetUiFrontEndServices();
