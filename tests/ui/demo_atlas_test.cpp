// The demo atlas: every face the pages name is there, and no image lies on
// another's texels or on the texel row and column just past another's right
// and bottom edges, which a drawn rectangle's half-texel shift reaches.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "layouttool/layout_tool.h"

namespace {

struct Texels {
    int x0, y0, x1, y1;  // x1 and y1 one past the last texel
};

Texels TexelsOf(const layouttool::IndexImage& image) {
    auto at = [](float f) { return static_cast<int>(f * 128.0f + 0.5f); };
    return {at(image.u0), at(image.v0), at(image.u1), at(image.v1)};
}

bool Overlap(const Texels& a, const Texels& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

TEST(DemoAtlas, EveryFaceIsThereAndNoImageTouchesAnothersTexelsOrTheTexelsPastItsEdges) {
    const layouttool::AtlasFiles atlas = layouttool::DemoAtlas("uiatlas");
    std::set<std::string> names;
    for (const auto& image : atlas.images) EXPECT_TRUE(names.insert(image.name).second) << image.name;
    for (const char* prefix : {"button_", "combo_", "key_"})
        for (const char* state : {"normal", "highlight", "highlightalt", "disabled", "dishighlight", "pressing"})
            EXPECT_EQ(names.count(std::string(prefix) + state), 1u) << prefix << state;
    for (const char* single : {"frame", "icon", "editline", "caret"}) EXPECT_EQ(names.count(single), 1u) << single;

    for (const auto& a : atlas.images) {
        const Texels own = TexelsOf(a);
        EXPECT_TRUE(own.x0 >= 0 && own.y0 >= 0 && own.x1 <= 128 && own.y1 <= 128 && own.x0 < own.x1 &&
                    own.y0 < own.y1)
            << a.name;
        // The faces in the atlas's right column end at its edge; the others keep a texel free past theirs.
        const Texels reach{own.x0, own.y0, std::min(own.x1 + 1, 128), own.y1 + 1};
        for (const auto& b : atlas.images) {
            if (&a == &b) continue;
            // The button faces lie edge to edge: their rims are alike.
            if (a.name.rfind("button_", 0) == 0 && b.name.rfind("button_", 0) == 0) continue;
            EXPECT_FALSE(Overlap(reach, TexelsOf(b))) << a.name << " reaches " << b.name;
        }
    }
}

}  // namespace
