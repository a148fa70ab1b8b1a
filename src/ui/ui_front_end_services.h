#pragma once
// What the front end's own frame loop needs of the program around it: the
// begin and end of each of its frames, as the run loop has them (the pads'
// input moves on one frame; a frame that showed nothing is held).

struct UiFrontEndServices {
    void (*frameBegin)() = nullptr;
    void (*frameEnd)() = nullptr;
    // The shell's controller notice: opened (and run in place of the
    // pages) while no controller is connected, closed when one is; true
    // while the notice holds the frame.
    bool (*controllerNotice)(bool connected) = nullptr;
    // The log-on page's memory card: started on a port (slot 0) and
    // checked, or checked again; 0 a usable card, -1 none.
    int (*selectCard)(int port) = nullptr;
    int (*checkCard)() = nullptr;
    // The folder the network modules load from.
    void (*setModuleFolder)(const char* folder) = nullptr;
};

UiFrontEndServices& GetUiFrontEndServices();
