// The hosted game's type from the command line.

#include "programs/common/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The parser must take 1, 2, 4 and 8 and refuse a mix such as 3, setting an error text exactly
// when it refuses.
TEST(GameTypeOption, TheFourTypesAndNothingElse) {
    struct Case {
        const char* value;
        bool ok;
        int type;
    } const cases[] = {{"1", true, 1}, {"2", true, 2}, {"4", true, 4}, {"8", true, 8},
                       {"3", false, 1}, {"16", false, 1}, {"0", false, 1}, {"x", false, 1}};
    for (const Case& c : cases) {
        std::vector<const char*> args = {"mpgame", "--game-type", c.value};
        // Each case gets fresh options, since a refused value must leave the default 1; with
        // shared options "3" would still show the 8 before it.
        HostOptions o;
        std::string error;
        EXPECT_EQ(ParseHostOptions(static_cast<int>(args.size()), args.data(), o, error), c.ok) << c.value;
        EXPECT_EQ(o.gameType, c.type) << c.value;
        EXPECT_EQ(error.empty(), c.ok) << c.value;
    }
    HostOptions o;
    EXPECT_EQ(o.gameType, 1) << "deathmatch unless told";
}
