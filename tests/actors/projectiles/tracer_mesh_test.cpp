// The tracer model the data tools write, drawn by the projectiles' tracer
// pass: the streak must end at its bullet and trail back along the flight,
// not float in a speck some hundreds of units behind it.

#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectiles.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_raster.h"
#include "actors/projectile_fixture.h"
#include "render/particles.h"
#include "rwwriter/particle_mesh_writer.h"
#include "support/rw_engine_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 64, kHeight = 48;

class TracerMeshTest : public ProjectileTest {
protected:
    void SetUp() override {
        ProjectileTest::SetUp();
        m_camera = TestCamera::Create(kWidth, kHeight, 1.0f, 10000.0f);
        m_mesh = ReadClump(rwwriter::TracerMesh().clump);
        ASSERT_NE(m_mesh, nullptr);
        RpClumpForAllAtomics(
            m_mesh,
            [](RpAtomic* a, void* data) -> RpAtomic* {
                *static_cast<RpAtomic**>(data) = a;
                return nullptr;
            },
            &m_atomic);
        ASSERT_TRUE(AddParticleMesh("tracer.rp2", m_atomic));
    }
    void TearDown() override {
        ClearParticleMeshes();
        if (m_mesh) RpClumpDestroy(m_mesh);
        m_camera.Destroy();
        ProjectileTest::TearDown();
    }
    // An opaque red tracer 20 wide of length 5 on a bullet at the point,
    // flying along the velocity, old enough to show; the frame drawn.
    void Draw(const RwV3d& at, const RwV3d& velocity) {
        TracerStyle style{};
        style.colour = 0xFFFF0000u;
        style.widthScale = style.heightScale = 20.0f;
        style.lengthMin = 5.0f;
        m_params.kind = 0;
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        m.pos = at;
        ASSERT_NE(ProjectileManager::Spawn(0x201, nullptr, &m, &velocity, 0, &m_params, &style), nullptr);
        GameTime += 10.0f;
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(m_camera.camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ProjectilesRender(m_camera.camera);
        ASSERT_EQ(ProjectileManager::TracersDrawn(0), 1);
    }
    bool Red(int x, int y) const {
        const RwUInt8* p = m_camera.raster->pixels + y * m_camera.raster->stride + x * 4;
        return p[0] > 128 && p[1] < 64 && p[2] < 64;
    }
    // The red columns of the middle row.
    std::vector<int> RedColumns() const {
        std::vector<int> columns;
        for (int x = 0; x < kWidth; ++x)
            if (Red(x, kHeight / 2)) columns.push_back(x);
        return columns;
    }

    TestCamera m_camera;
    RpClump* m_mesh = nullptr;
    RpAtomic* m_atomic = nullptr;
};

TEST_F(TracerMeshTest, ADrawnTracerEndsAtItsBulletAndTrailsBackAlongTheFlight) {
    // Across the view 400 ahead, once flying each way: the streak starts at
    // the bullet (the middle column) and reaches back 100 units (20 per
    // unit of length) on the side it came from, never ahead of it.
    int sides[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        const float dir = run == 0 ? 1.0f : -1.0f;
        Draw(RwV3d{0.0f, 0.0f, 400.0f}, RwV3d{10.0f * dir, 0.0f, 0.0f});
        const std::vector<int> red = RedColumns();
        ASSERT_FALSE(red.empty()) << "the tracer shows";
        const int first = red.front(), last = red.back();
        EXPECT_EQ(last - first + 1, static_cast<int>(red.size())) << "one streak";
        EXPECT_TRUE(first >= kWidth / 2 - 2 || last <= kWidth / 2 + 1) << "all on one side of the bullet";
        EXPECT_TRUE(std::abs(first - kWidth / 2) <= 2 || std::abs(last - kWidth / 2) <= 2) << "from the bullet";
        EXPECT_GE(red.size(), 5u) << "a streak, not a speck";
        sides[run] = first >= kWidth / 2 - 2 ? 1 : -1;
        ProjectilesLevelStart();
    }
    EXPECT_EQ(sides[0], -sides[1]) << "it trails behind the bullet whichever way it flies";
}

}  // namespace
