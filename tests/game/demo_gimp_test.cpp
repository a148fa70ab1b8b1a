// The demo's puppet as the running game plays it: its trigger's script
// makes it a second in, it walks its path back and forth, turning at each
// end, and its script hears each arrival.

#include "running_demo.h"

#include "actors/puppets/gimp_entity.h"
#include "disctool/demo_gimp.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class DemoGimpTest : public RunningDemo {
protected:
    static GimpEntity* Puppet() {
        for (GameEntity* e = GetEntityList(eListGimpsSideEven).head; e; e = e->m_next)
            if (GimpEntity* g = e->AsGimpEntity()) return g;
        return nullptr;
    }
    bool Printed(int value) const { return m_session->Log().Contains(": prints " + std::to_string(value) + "\n"); }
};

TEST_F(DemoGimpTest, ThePuppetWalksItsPathBothWaysAndItsScriptHearsEachEnd) {
    for (int frame = 0; frame < 300 && !Puppet(); ++frame) Frame();
    GimpEntity* g = Puppet();
    ASSERT_NE(g, nullptr) << m_session->Log().Text();
    EXPECT_TRUE(Printed(90));
    EXPECT_EQ(g->Side(), 0) << "on no side: nobody fights it";
    EXPECT_NE(g->GetSplinePath(), nullptr);
    float least = 1e9f, most = -1e9f;
    bool turned = false;
    RwV3d facingBefore{0, 0, 0};
    for (int frame = 0; frame < 400; ++frame) {
        Frame();
        ASSERT_EQ(Puppet(), g);
        const RwV3d p = *g->GetPosition();
        least = std::fmin(least, p.x);
        most = std::fmax(most, p.x);
        // It keeps to its line across the middle section.
        EXPECT_NEAR(p.z, kDemoGimpPathFrom[2], 1.0f);
        const RwV3d f = *g->GetForward();
        if (frame > 0 && f.x * facingBefore.x < -0.5f) turned = true;
        facingBefore = f;
    }
    EXPECT_NEAR(least, kDemoGimpPathFrom[0], 2.0f);
    EXPECT_NEAR(most, kDemoGimpPathTo[0], 2.0f);
    EXPECT_TRUE(turned) << "it turns round at an end";
    EXPECT_TRUE(m_session->Log().Contains("puppet: arrived at t 1.00"));
    EXPECT_TRUE(m_session->Log().Contains("puppet: arrived at t 0.00"));
    EXPECT_TRUE(Printed(91)) << "the script hears IHaveArrived";
}

}  // namespace
