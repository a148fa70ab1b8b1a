/*
 * Brings the engine up before each test and takes it down afterwards, collecting its log lines in
 * a list shared by the whole test program. Plug-ins are attached between init and open, and the
 * start comes last. The helpers open memory streams for reading and build a camera with its own
 * frame and rasters.
 */
#include "support/rw_engine_fixture.h"

#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "support/host_file_functions.h"

namespace {

std::vector<std::string> g_log;

void Capture(const char* line) {
    g_log.emplace_back(line);
}

}  // namespace

void RwEngineTest::SetUp() {
    // The list outlives each test, so lines of the previous one must go before the sink is set.
    g_log.clear();
    RwLogSetSink(Capture);
    InstallHostFileFunctions();
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0x10000));
    ASSERT_TRUE(RpCollisionPluginAttach());
    ASSERT_TRUE(RpHAnimPluginAttach());
    ASSERT_TRUE(RpSkinPluginAttach());
    ASSERT_TRUE(RpUserDataPluginAttach());
    ASSERT_TRUE(RpMatFXPluginAttach());
    // A test's own plug-ins come after the standard ones and before the engine opens.
    AttachPlugins();
    const RwEngineOpenParams params{0};
    ASSERT_TRUE(RwEngineOpen(&params));
    ASSERT_TRUE(RwEngineStart());
}

void RwEngineTest::TearDown() {
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    // The sink is removed last, so lines written during the shutdown are still captured.
    RwLogSetSink(nullptr);
}

const std::vector<std::string>& RwEngineTest::LogLines() {
    return g_log;
}

bool RwEngineTest::LogContains(const std::string& text) {
    for (const std::string& line : g_log) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

RwStream* OpenMemory(const std::vector<std::uint8_t>& bytes) {
    // The cast only drops const to fit RwMemory's pointer; the stream is opened for reading and
    // works on the caller's bytes.
    RwMemory memory{const_cast<RwUInt8*>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
}

TestCamera TestCamera::Create(int width, int height, float nearPlane, float farPlane) {
    TestCamera view;
    view.camera = RwCameraCreate();
    view.frame = RwFrameCreate();
    RwCameraSetFrame(view.camera, view.frame);
    view.raster = RwRasterCreate(width, height, 32, rwRASTERTYPECAMERA);
    view.zRaster = RwRasterCreate(width, height, 32, rwRASTERTYPEZBUFFER);
    RwCameraSetRaster(view.camera, view.raster);
    RwCameraSetZRaster(view.camera, view.zRaster);
    RwCameraSetNearClipPlane(view.camera, nearPlane);
    RwCameraSetFarClipPlane(view.camera, farPlane);
    return view;
}

void TestCamera::Destroy() {
    // The camera goes first, while the frame and rasters it refers to still exist. The caller must
    // call Destroy, as the struct has no destructor.
    RwCameraDestroy(camera);
    RwFrameDestroy(frame);
    RwRasterDestroy(raster);
    RwRasterDestroy(zRaster);
    *this = TestCamera{};
}
