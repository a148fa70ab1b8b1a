#pragma once
// While a level loads, the main thread runs the loader and not the session
// update: a kernel thread of its own pumps the network meanwhile, woken
// from the vertical-blank handler on the eleventh blank after it went to
// sleep.

class cNetLoadKeepAlive {
public:
    static constexpr int kPriority = 52;
    static constexpr int kStackBytes = 10240;
    static constexpr int kBlanksPerWake = 11;
    static constexpr int kVBlankCause = 2;

    static void start();
    static void stop();
    static bool isRunning();
    // The vertical-blank handler (interrupt context).
    static int VBlankHandler(int cause);
    // The thread's passes through its loop since start.
    static int passes();
    // Wake-ups the handler gave since start.
    static int wakes();
    // The handler's tick words back to their start (tests).
    static void resetTicks();
};
