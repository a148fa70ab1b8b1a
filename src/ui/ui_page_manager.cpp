/*
 * Runs a UI frame for the current page: it measures the time since the last one, updates the page,
 * then draws it, with the camera work around that only when presenting. The state is at file
 * scope, so all callers share one page and one clock. Without a page, a frame just raises and
 * drops the busy flag.
 */
#include "ui/ui_page_manager.h"

#include <algorithm>

#include "framework/framework_clock.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_types.h"
#include "ui/ui_draw_context.h"
#include "ui/widget.h"

namespace {

// File scope: the page manager is a namespace over the one page shown; the session runs its frames too.
cWidget* g_current = nullptr;
std::uint32_t g_lastTime = 0;
std::int32_t g_busy = 0;
float g_lastSeconds = 0.0f;
const RwRGBA kClearColour = {0, 0, 0, 0};
cUiPageManager::ClockReader g_clock = nullptr;

std::uint32_t Now() { return g_clock ? g_clock() : ReadClock(); }

}  // namespace

namespace cUiPageManager {

cWidget* getCurrentPage() { return g_current; }

void setCurrentPage(cWidget* page) {
    g_current = page;
    // Without this the new page's first step would include time from before it was shown.
    g_lastTime = Now();
}

void runFrame(RwCamera* camera, int present) {
    g_busy = 1;
    if (g_current) {
        const std::uint32_t now = Now();
        // The unsigned difference survives a wrap of the counter: 0xFFFFFFF0 to 0x10 is 32 ms, so
        // dt is 0.032.
        const float dt = std::clamp(static_cast<float>(now - g_lastTime) / 1000.0f, 0.0f, kMaxFrameSeconds);
        g_lastSeconds = dt;
        if (present) {
            RwCameraClear(camera, &kClearColour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
            RwCameraBeginUpdate(camera);
        }
        cUiDrawContext context;
        context.begin();
        g_current->update(dt);
        g_current->draw(&context);
        // The network debug console draws nothing yet.
        context.end();
        if (present) {
            RwCameraEndUpdate(camera);
            RwCameraShowRaster(camera, nullptr, 1);
        }
        // The time read at the start is kept, so the next step includes what this update and draw
        // took.
        g_lastTime = now;
    }
    g_busy = 0;
}

std::int32_t isBusy() { return g_busy; }

float lastFrameSeconds() { return g_lastSeconds; }

void setClockReader(ClockReader reader) { g_clock = reader; }

}  // namespace cUiPageManager
