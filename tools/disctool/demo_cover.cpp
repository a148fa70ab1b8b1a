#include "disctool/demo_cover.h"
#include "disctool/demo_records.h"

#include "disctool/demo_gunner.h"
#include "disctool/demo_level.h"
#include "disctool/demo_player.h"
#include "disctool/demo_runner.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "pathgraph/path_graph_writer.h"

#include <cmath>
#include <string>

namespace {

using demorecords::DatabaseRecord;

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kPathGraphRecord = 13;
constexpr std::uint32_t kCoverFlags = 0x2;
constexpr std::uint32_t kDoorSideFlags = 0x1000 | 0x100;  // door side, open
constexpr std::int16_t kCoverType = 5;
constexpr std::int16_t kAlarmType = 18;
constexpr std::int16_t kMountedWeaponType = 17;

int Add(pathgraph::GraphDesc& g, float x, float z, std::int16_t type = 0, std::uint32_t flags = 0) {
    pathgraph::NodeDesc n;
    n.x = x;
    n.z = z;
    n.type = type;
    n.flags = flags;
    g.nodes.push_back(n);
    return static_cast<int>(g.nodes.size());
}

void Link(pathgraph::GraphDesc& g, int a, int b) {
    g.nodes[a - 1].links.push_back({b, false});
    g.nodes[b - 1].links.push_back({a, false});
}

// A cover point turned to face the player's start across the floor.
int Cover(pathgraph::GraphDesc& g, float x, float z) {
    const int i = Add(g, x, z, kCoverType, kCoverFlags);
    const float yaw = std::atan2(kDemoPlayerStart[0] - x, kDemoPlayerStart[2] - z);
    pathgraph::NodeDesc& n = g.nodes[i - 1];
    n.oriented = true;
    n.flags |= 0x1;
    n.q[0] = 0.0f;
    n.q[1] = std::sin(yaw * 0.5f);
    n.q[2] = 0.0f;
    n.q[3] = std::cos(yaw * 0.5f);
    return i;
}

pathgraph::GraphDesc Graph() {
    pathgraph::GraphDesc g;
    g.cellSize = 400;
    // Two rows of six walkable nodes over the floors.
    int grid[2][6];
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col) {
            grid[row][col] = Add(g, 100.0f + 200.0f * static_cast<float>(col), row == 0 ? 100.0f : 250.0f);
            if (col > 0) Link(g, grid[row][col - 1], grid[row][col]);
            if (row > 0) Link(g, grid[0][col], grid[1][col]);
        }
    // Behind the crate at the first section's start and by the pillars at
    // the walls' far ends, all more than 500 from the player's start.
    Link(g, Cover(g, 40.0f, 60.0f), grid[0][0]);
    Link(g, Cover(g, 20.0f, 370.0f), grid[1][0]);
    const int pillar = Cover(g, 1180.0f, 370.0f);
    Link(g, pillar, grid[1][5]);
    // A step on the way to the far pillar's point, where the fight's
    // soldier that takes it stands.
    const int beside = Add(g, 1155.0f, 350.0f);
    Link(g, beside, pillar);
    Link(g, beside, grid[1][5]);
    Link(g, Cover(g, 1150.0f, 60.0f), grid[0][5]);
    // A door across the middle section, its sides either way.
    const int door = Add(g, 580.0f, 175.0f, 2);
    Link(g, door, Add(g, 580.0f, 135.0f, 4, kDoorSideFlags));
    Link(g, door, Add(g, 580.0f, 215.0f, 3, kDoorSideFlags));
    Link(g, door, grid[0][2]);
    Link(g, door, grid[1][3]);
    // The point the hold area is kept round, facing the player's start (a
    // defend area takes its anchor's facing).
    const int hold = Cover(g, 700.0f, 330.0f);
    g.nodes[hold - 1].type = 0;
    g.nodes[hold - 1].flags &= ~kCoverFlags;
    Link(g, hold, grid[1][3]);
    const GodID name = GodKey(kDemoHoldPointKey);
    g.named.push_back(pathgraph::NamedNodeDesc{name.first, name.second, hold});
    // An alarm stand point by the far end of the back row, where a squad
    // that knows of enemies sends a soldier to sound the alarm.
    Link(g, Add(g, 1100.0f, 330.0f, kAlarmType), grid[1][5]);
    const GodID pillarName = GodKey(kDemoPillarCoverKey);
    g.named.push_back(pathgraph::NamedNodeDesc{pillarName.first, pillarName.second, pillar});
    // The runner's start and the cover point it walks to, along the
    // middle section's far wall.
    const int runnerStart = Add(g, kDemoRunnerAt[0], kDemoRunnerAt[2]);
    const int runnerCover = Cover(g, kDemoRunnerCoverAt[0], kDemoRunnerCoverAt[2]);
    Link(g, runnerStart, runnerCover);
    Link(g, runnerStart, grid[1][3]);
    const GodID runnerName = GodKey(kDemoRunnerCoverKey);
    g.named.push_back(pathgraph::NamedNodeDesc{runnerName.first, runnerName.second, runnerCover});
    // The gunner's post out past the far wall: the twin gun there claims it
    // (and moves it to its use point), and its gunner takes it by name.
    const int post = Add(g, kDemoGunnerNodeAt[0], kDemoGunnerNodeAt[2], kMountedWeaponType);
    pathgraph::NodeDesc& p = g.nodes[post - 1];
    p.oriented = true;
    p.flags |= 0x1;
    const float half = kDemoGunnerGunYaw * 0.5f * 3.14159265f / 180.0f;
    p.q[1] = std::sin(half);
    p.q[3] = std::cos(half);
    const GodID postName = GodKey(kDemoGunnerNodeKey);
    g.named.push_back(pathgraph::NamedNodeDesc{postName.first, postName.second, post});
    return g;
}

}  // namespace

Bytes DemoPathGraphBlock() { return pathgraph::WriteBlock(Graph()); }

void AddDemoCoverRecords(CommandStreamWriter& w) {
    w.GameData(GameDataRecord(kPathGraphRecord, 0, DemoPathGraphBlock()));
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoHoldPointKey), GodBodies::Refs({})));
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoPillarCoverKey), GodBodies::Refs({})));
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoRunnerCoverKey), GodBodies::Refs({})));
}
