// The demo's networked matches as `scripts/play --match` plays them: two
// built multiplayer programs on 127.0.0.1, driven only by the match's pad
// and menu scripts and the disc. In the deathmatch both are placed at the
// host's points, the host shoots the joiner dead, scores him and drops his
// pickups, and walks back over the box of rounds behind him, which he
// takes; once back, the joiner kills himself through the pause menu. In
// search and destroy the
// host plants, the joiner defuses, the host plants again and that bomb goes
// off. Each log ends with the score tables, and the two agree.

#include "match_demo_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The heights the host logged for the joiner's soldier while he stood at
// his first point (a soldier coming back drops onto the floor).
std::vector<float> SoldierHeights(const std::string& log) {
    std::vector<float> out;
    const std::string key = "Player 1 at ";
    const std::size_t died = log.find("Player 1 died");
    for (std::size_t at = log.find(key); at < died; at = log.find(key, at + 1)) {
        const std::size_t line = log.find('\n', at);
        const std::size_t soldier = log.find(", soldier ", at);
        if (soldier == std::string::npos || soldier > line) continue;
        float p[3];
        if (std::sscanf(log.c_str() + log.find(" at ", soldier) + 4, "%f,%f,%f", &p[0], &p[1], &p[2]) == 3)
            out.push_back(p[1]);
    }
    return out;
}

}  // namespace

TEST(MatchDemo, ADeathmatchOfTwoConsolesEndsWithTheSameTablesOnBoth) {
    const MatchLogs logs = PlayMatch(1, 3000);
    const std::string& h = logs.host;
    const std::string& j = logs.joiner;

    // Both are placed at the host's points; the joiner's soldier stands on
    // the floor on the host.
    EXPECT_NE(h.find("(SERVER) Player 1 given spawn point #"), std::string::npos) << h;
    EXPECT_NE(h.find("net: local avatar spawned"), std::string::npos) << h;
    EXPECT_NE(j.find("net: local avatar spawned"), std::string::npos) << j;
    const std::vector<float> heights = SoldierHeights(h);
    ASSERT_FALSE(heights.empty()) << h;
    for (float y : heights) EXPECT_LT(std::fabs(y), 5.0f) << "the soldier stands by its feet, not its eye";

    // The host's shots kill him, announced on both and scored on the host,
    // and he drops his rifle and a health pack.
    EXPECT_NE(h.find("Local player shot player 1"), std::string::npos) << h;
    const std::size_t killed = h.find("Player 1 died from bullet fired by player 0");
    ASSERT_NE(killed, std::string::npos) << h;
    EXPECT_NE(h.find("MW_GEN_KILLS_GUN", killed), std::string::npos) << h;
    const std::size_t shotDead = j.find("Local player killed by bullet from player 0");
    ASSERT_NE(shotDead, std::string::npos) << j;
    EXPECT_NE(j.find("MW_GEN_KILLS_YOUGUN", shotDead), std::string::npos) << j;
    EXPECT_NE(j.find("(CLIENT) Round score updated"), std::string::npos) << j;
    // (The slots after the deathmatch's two level pickups.)
    EXPECT_NE(h.find("(SERVER) Dropped pickup 2 (100) in slot 2"), std::string::npos) << h;
    EXPECT_NE(h.find("(SERVER) Dropped pickup 75 (50) in slot 3"), std::string::npos) << h;
    EXPECT_NE(j.find("Pickup 2 (100) dropped in slot 2"), std::string::npos) << j;
    EXPECT_NE(j.find("Pickup 75 (50) dropped in slot 3"), std::string::npos) << j;
    // The host takes the rounds behind his point (slot 0 or 1, as he was
    // placed), and the joiner hears of it. (At a line's start: a pad script
    // still waiting names the line too.)
    EXPECT_NE(h.find("\npickups: took the pickup in slot ", killed), std::string::npos) << h;
    EXPECT_NE(j.find("): Player 0 took the pickup in slot ", shotDead), std::string::npos) << j << "\n--- the host:\n" << h;
    // Later the joiner kills himself through the pause menu.
    EXPECT_NE(j.find("Local player killed by bullet from player 1", shotDead), std::string::npos) << j;
    EXPECT_NE(j.find("MW_GEN_KILLS_YOUYOURSELF", shotDead), std::string::npos) << j;
    EXPECT_NE(h.find("Player 1 died from bullet fired by player 1", killed), std::string::npos) << h;
    EXPECT_NE(h.find("MW_GEN_SUICIDE", killed), std::string::npos) << h;

    // The tables: the kill gives the host a point and a kill, the suicide
    // costs the joiner one; both logs agree.
    const std::vector<std::string> hostTables = Tables(h), joinerTables = Tables(j);
    const std::vector<std::string> expected = {
        "scores: round table: team 2 0, team 4 0", "scores: round table: player 0 score 1 kills 1",
        "scores: round table: player 1 score -1 kills 0", "scores: game table: team 2 0, team 4 0"};
    EXPECT_EQ(hostTables, expected) << h;
    EXPECT_EQ(joinerTables, hostTables) << j;
}

TEST(MatchDemo, ASearchAndDestroyPlantGoesOffOnBothAndTheTablesAgree) {
    const MatchLogs logs = PlayMatch(8, 4200);
    const std::string& h = logs.host;
    const std::string& j = logs.joiner;
    // The host attacks from site A's side, the joiner defends from B's.
    EXPECT_NE(h.find("net: local avatar spawned for team 2"), std::string::npos) << h;
    EXPECT_NE(j.find("net: local avatar spawned for team 4"), std::string::npos) << j;
    EXPECT_NE(h.find("net: the local player stands at bomb site 0"), std::string::npos) << h;
    // The plant, told on both; the joiner walks up to the bomb and defuses
    // it, told on both; the host plants again, and 30 seconds on that bomb
    // goes off on both and kills them both.
    EXPECT_NE(j.find("net: the local player is by the planted bomb at site 0"), std::string::npos) << j;
    for (const std::string* log : {&h, &j}) {
        const std::size_t planted = log->find("MW_OBJ_BOMBPLANT_A");
        ASSERT_NE(planted, std::string::npos) << *log;
        const std::size_t defused = log->find("MW_OBJ_BOMBDIFF_A", planted);
        ASSERT_NE(defused, std::string::npos) << *log;
        const std::size_t again = log->find("MW_OBJ_BOMBPLANT_A", defused);
        ASSERT_NE(again, std::string::npos) << *log;
        EXPECT_NE(log->find("MW_OBJ_COMPLETE_A", again), std::string::npos) << *log;
    }
    EXPECT_NE(h.find("Local player killed by grenade from player 0"), std::string::npos) << h;
    EXPECT_NE(h.find("Player 1 killed by grenade thrown by player 1"), std::string::npos) << h;
    // The planter: 5 for each plant, 5 for the blast, -1 for his own death;
    // the defuser 3 for the defuse, -1 for his death.
    const std::vector<std::string> hostTables = Tables(h), joinerTables = Tables(j);
    const std::vector<std::string> expected = {
        "scores: round table: team 2 0, team 4 0", "scores: round table: player 0 score 14 kills 0",
        "scores: round table: player 1 score 2 kills 0", "scores: game table: team 2 0, team 4 0"};
    EXPECT_EQ(hostTables, expected) << h;
    EXPECT_EQ(joinerTables, hostTables) << j;
}
