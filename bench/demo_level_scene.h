#pragma once
// The demo level written to a temporary disc and started in this process as
// the program starts it (hooks, disc file system, virtual clock, the 512x448
// video mode), then run past its staged start. Benchmarks that measure a
// frame of the running level share it; it is torn down with the process.

#include <string>

#include "disctool/demo_level.h"

struct HostView;
struct RtFileSystem;

class DemoLevelScene {
public:
    // `tag` names the temporary disc folder; `view`, when given, is the
    // host's fixed view while the level runs; `options` shape the level.
    DemoLevelScene(const char* tag, int frames, const HostView* view, const DemoLevelOptions& options = {});
    ~DemoLevelScene();
    DemoLevelScene(const DemoLevelScene&) = delete;
    DemoLevelScene& operator=(const DemoLevelScene&) = delete;

    // The level started and ran its frames (a reason was printed if not).
    bool Started() const { return m_started; }

private:
    std::string m_root;
    RtFileSystem* m_fs = nullptr;
    bool m_view = false;
    bool m_started = false;
};
