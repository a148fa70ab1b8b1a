#pragma once
// The demo level started as the program starts it, for the tests that play
// it frame by frame: its files on a disc of their own, the virtual clock,
// the video mode the program's entry sets, the engine, the demo's view and
// the system started, with the pads at rest. The end puts everything back.

#include "disctool/demo_level.h"
#include "game/platform_settings.h"
#include "render/host_view.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <vector>

// scripts/play's view: above the middle section's near edge, looking over
// the sections and a little down.
constexpr HostView kDemoView{600, 180, -150, 0, -18};

class DemoLevelSession {
public:
    // A change of the disc's files before the game starts on them.
    using FilesEdit = void (*)(std::vector<DemoLevelFile>& files);

    // A step between the engine's start and the system's (the session's
    // settings a front end would have made).
    using BeforeSystem = void (*)();

    explicit DemoLevelSession(bool inlineLoading, const DemoLevelOptions& options = {}, FilesEdit edit = nullptr,
                              BeforeSystem beforeSystem = nullptr);
    ~DemoLevelSession();
    DemoLevelSession(const DemoLevelSession&) = delete;
    DemoLevelSession& operator=(const DemoLevelSession&) = delete;

    // The engine started and the level running.
    bool Started() const { return m_engineStarted && m_systemStarted; }
    const LogCapture& Log() const { return m_log; }

private:
    TempDisc m_disc;
    LogCapture m_log;
    PlatformSettings m_video;
    bool m_engineStarted = false;
    bool m_systemStarted = false;
};
