#pragma once
// A started engine with the renderer's plug-ins, a camera at the origin
// looking along +z (near 1, far 1000, view window 1 by 0.75) that is the
// level camera, and mesh batches going to a recorder instead of the
// vector unit: each kicked chain is kept, and each pipeline run with the
// instance count its header held.

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/level_camera.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "render/mesh_batch.h"
#include "render/mesh_batch_testing.h"
#include "render/render_plugins.h"
#include "render/world_render.h"
#include "rwwriter/clone_clump_writer.h"
#include "support/rw_engine_fixture.h"

struct KickedChain {
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* base = nullptr;
    std::uint32_t Word(int qword, int word) const {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + 16 * qword + 4 * word, 4);
        return v;
    }
    int Quadwords() const { return static_cast<int>(bytes.size() / 16); }
};

struct PipelineRun {
    int pipeline;
    int instances;  // the header's count
    RpAtomic* atomic;
};

struct BatchRecorder {
    static inline std::vector<KickedChain> kicks;
    static inline std::vector<KickedChain> openPackets;
    static inline std::vector<PipelineRun> runs;
    static inline bool draw = false;  // also draw through the software renderer

    static void Clear() {
        kicks.clear();
        openPackets.clear();
        runs.clear();
    }
    static void Install() {
        Clear();
        MeshBatchBackend backend;
        backend.openPacket = [](const std::uint8_t* q, int n) {
            openPackets.push_back(KickedChain{std::vector<std::uint8_t>(q, q + 16 * n), nullptr});
            if (draw) MeshBatchVu1OpenPacket(q, n);
        };
        backend.kick = [](const std::uint8_t* chain, int n, std::uint32_t flags, const std::uint8_t* base) {
            kicks.push_back(KickedChain{std::vector<std::uint8_t>(chain, chain + 16 * n), base});
            if (draw) MeshBatchVu1Kick(chain, n, flags, base);
        };
        backend.execute = [](int pipeline, RpAtomic* atomic) {
            const KickedChain& last = kicks.back();
            int count = 0;
            if (((last.Word(0, 0) >> 28) & 7) == 3) {  // a reference to a prebuilt block
                std::memcpy(&count, last.base + last.Word(0, 1), 4);
            } else {
                count = static_cast<int>(last.Word(3, 0));
            }
            runs.push_back(PipelineRun{pipeline, count, atomic});
            if (draw) MeshBatchVu1Execute(pipeline, atomic);
        };
        MeshBatchSetBackend(backend);
    }
};

class WorldRenderTest : public RwEngineTest {
protected:
    void AttachPlugins() override { ASSERT_TRUE(RegisterRenderPlugins()); }
    void SetUp() override {
        RwEngineTest::SetUp();
        RwRenderStateReset();
        RwDrawRecordClear();
        RwDrawRecordEnable(true);
        testCamera = TestCamera::Create(64, 48, 1.0f, 1000.0f);
        camera = testCamera.camera;
        frame = testCamera.frame;
        raster = testCamera.raster;
        zRaster = testCamera.zRaster;
        const RwV2d window{1.0f, 0.75f};
        RwCameraSetViewWindow(camera, &window);
        SetLevelCamera(camera);
        BatchRecorder::draw = false;
        BatchRecorder::Install();
        WorldRenderInit();
    }
    void TearDown() override {
        WorldRenderLevelEnd();
        MeshBatchResetBackend();
        SetLevelCamera(nullptr);
        if (camera->inUpdate) RwCameraEndUpdate(camera);
        testCamera.Destroy();
        RwDrawRecordEnable(false);
        RwEngineTest::TearDown();
    }
    // Reads the clone clump of the models as record 15 would; the clump is
    // freed at the end of the test.
    RpClump* LoadClones(const std::vector<rwwriter::CloneModelDesc>& models) {
        const std::vector<std::uint8_t> bytes = rwwriter::WriteCloneClump(models);
        RwStream* stream = OpenMemory(bytes);
        RpClump* clump = ReadCloneClump(stream);
        RwStreamClose(stream, nullptr);
        return clump;
    }
    // A unit box clone with a bounding sphere of radius 1 at its centre.
    RpAtomic* UnitClone(int id) {
        LoadClones({rwwriter::CloneModelDesc{id, rwwriter::BoxGeometry(0.5f)}});
        RpAtomic* atomic = CloneSlot(id);
        const RwSphere sphere{{0, 0, 0}, 1.0f};
        if (atomic != nullptr) RpAtomicSetBoundingSphere(atomic, &sphere);
        return atomic;
    }
    const RwUInt8* Pixel(int x, int y) const { return raster->pixels + y * raster->stride + x * 4; }

    TestCamera testCamera;
    RwCamera* camera = nullptr;
    RwFrame* frame = nullptr;
    RwRaster* raster = nullptr;
    RwRaster* zRaster = nullptr;
};
