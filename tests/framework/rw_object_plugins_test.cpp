#include "framework/rw_object_plugins.h"

#include "platform/rw/rp_world.h"
#include "support/rw_engine_fixture.h"

#include <gtest/gtest.h>

namespace {

// The game's extension records on engine objects belong to the engine life
// that attached them.
class ObjectPluginsTest : public RwEngineTest {
protected:
    void AttachPlugins() override {
        if (attach) {
            ASSERT_TRUE(WorldLinkPluginAttach());
        }
    }
    static RpWorld* MakeWorld() {
        const RwBBox box{{10, 10, 10}, {-10, -10, -10}};
        return RpWorldCreate(&box);
    }
    bool attach = true;
};

TEST_F(ObjectPluginsTest, AnEngineStartedWithoutThePlugInGivesItsObjectsNoGameRecord) {
    RpWorld* world = MakeWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_NE(WorldGameData(world), nullptr);
    RpWorldDestroy(world);

    // A second engine life in the same process that does not attach the
    // plug-in: its worlds have no slice for the record, so none is given.
    RwEngineTest::TearDown();
    attach = false;
    RwEngineTest::SetUp();
    world = MakeWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(WorldGameData(world), nullptr);
    RpWorldDestroy(world);

    // Attached again, the record is back.
    RwEngineTest::TearDown();
    attach = true;
    RwEngineTest::SetUp();
    world = MakeWorld();
    EXPECT_NE(WorldGameData(world), nullptr);
    RpWorldDestroy(world);
}

}  // namespace
