/*
 * Files spawn points into sets by game type, team and group, and picks one of a set's points for a
 * player about to appear. Filing gives each point an index in the list of all points, and a choice
 * is returned as that index, which the matrix and section getters take. The last chosen index is
 * shared by all sets, and the distance rules pass over that point while another one qualifies. A
 * set must hold at least one point before a rule runs, since the random picks divide by its count.
 */
#include "multiplayer/spawning/net_spawn_points.h"

#include "multiplayer/net_flow_messages.h"
#include "platform/rw/rp_random.h"

#include <cmath>
#include <initializer_list>

namespace {

// Stands for "no such player": a point with no enemy to measure passes every minimum-distance
// test.
constexpr float kFar = 1e37f;

float Distance(const RwV3d& a, const RwV3d& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// The distance from the point to the nearest of the players that pass
// the filter (team 0: everybody, >0: that team, <0: any other team).
float Nearest(const sNetSpawnPointInfo& p, const sNetSpawnPlayer* players, int count, int team = 0) {
    float best = kFar;
    for (int i = 0; i < count; ++i) {
        if (team > 0 && players[i].team != team) continue;
        if (team < 0 && players[i].team == -team) continue;
        const float d = Distance(p.matrix.pos, players[i].position);
        if (d < best) best = d;
    }
    return best;
}

// The distance wanted between a new player and his nearest neighbour, which grows with the number
// of players.
float Band(int players) {
    if (players <= 1) return 3000.0f;
    if (players == 2) return 3500.0f;
    if (players == 3) return 4000.0f;
    return 4500.0f;
}

// The entry with the smallest non-negative value, else the largest
// negative one; -1 for none.
struct BestDifference {
    int over = -1;
    float overValue = 0;
    int under = -1;
    float underValue = 0;
    // Offers of -200, 300 and 50 leave 50 as the result; -900 and -200 alone leave -200. On equal
    // values the earlier entry stays.
    void offer(int entry, float value) {
        if (value >= 0) {
            if (over < 0 || value < overValue) {
                over = entry;
                overValue = value;
            }
        } else if (under < 0 || value > underValue) {
            under = entry;
            underValue = value;
        }
    }
    int result() const { return over >= 0 ? over : under; }
};

}  // namespace

int cNetSpawnPoints::StrategyOf(int gameType) {
    switch (gameType) {
        case eGameDeathmatch: return 2;
        case eGameTeamDeathmatch: return 3;
        case eGameCaptureTheFlag: return 4;
        case eGameSearchAndDestroy: return 5;
        case eGameSupremacy: return -1;
        default: return 0;
    }
}

bool cNetSpawnPoints::Add(Set& set, sNetSpawnPointInfo* point) {
    if (set.count >= kPointsPerSet) return false;
    set.points[set.count++] = point;
    return true;
}

bool cNetSpawnPoints::addSpawnPoint(sNetSpawnPointInfo* point, int gameType, int sizeOption) {
    // Game type and size are tested as bits, so one point can serve several of each.
    if (!point || !(point->gameTypeMask & gameType) || !(point->sizeMask & sizeOption)) return false;
    // Tested before any set is touched, so a point that enters a set is sure to get its place in
    // the full list below.
    if (m_all.count >= kPointsPerSet) return false;
    bool filed = false;
    switch (gameType) {
        case eGameDeathmatch:
            filed = Add(m_sets[0], point);
            m_setCount = 1;
            break;
        case eGameTeamDeathmatch:
        case eGameCaptureTheFlag:
            if (point->teamMask & 2) {
                m_sets[0].team = 2;
                filed = Add(m_sets[0], point) || filed;
            }
            if (point->teamMask & 4) {
                m_sets[1].team = 4;
                filed = Add(m_sets[1], point) || filed;
            }
            m_setCount = 2;
            break;
        case eGameSearchAndDestroy:
        case eGameSupremacy: {
            const int group = point->usesGroup ? point->group : -1;
            // A point whose team mask has both bits (6) goes into a set of each team.
            for (int team : {2, 4}) {
                if (!(point->teamMask & team)) continue;
                // A point without a group searches with -1, which matches the team's first set
                // whatever its group; a set of group -1 is made only when the team has none yet.
                int s = findSet(team, group);
                if (s < 0) {
                    if (m_setCount >= kSets) continue;  // an eleventh set is refused
                    s = m_setCount++;
                    m_sets[s].team = team;
                    m_sets[s].group = group;
                }
                filed = Add(m_sets[s], point) || filed;
            }
            break;
        }
        default:
            return false;
    }
    if (!filed) return false;
    // The index is the place the point is about to take: with 12 points filed it becomes 12.
    point->pointIndex = m_all.count;
    Add(m_all, point);
    return true;
}

// The sets are closed up in order because the choosing rules follow every pointer below count
// without a null test.
void cNetSpawnPoints::forget(const sNetSpawnPointInfo* point) {
    auto drop = [point](Set& s) {
        int kept = 0;
        for (int i = 0; i < s.count; ++i)
            if (s.points[i] != point) s.points[kept++] = s.points[i];
        for (int i = kept; i < s.count; ++i) s.points[i] = nullptr;
        s.count = kept;
    };
    for (Set& s : m_sets) drop(s);
    // all keeps its indexes: the dead point's entry stays empty.
    for (int i = 0; i < m_all.count; ++i)
        if (m_all.points[i] == point) m_all.points[i] = nullptr;
}

int cNetSpawnPoints::findSet(int team, int group) const {
    for (int i = 0; i < m_setCount; ++i)
        if (m_sets[i].team == team && (group == -1 || m_sets[i].group == group)) return i;
    return -1;
}

// The fallback of the other rules. The best distance starts below zero so that a point right on a
// player still counts, and entry 0 is returned when the set holds nothing but the last chosen
// point.
int cNetSpawnPoints::chooseFarthest(const Set& s, const sNetSpawnPlayer* players, int count) const {
    int best = -1;
    float bestDistance = -1.0f;
    for (int i = 0; i < s.count; ++i) {
        if (isLast(s, i)) continue;
        const float d = Nearest(*s.points[i], players, count);
        if (d > bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best < 0 ? 0 : best;
}

// Takes the point whose nearest player is just beyond the band. With two players the band is 3500,
// so nearest distances of 3400, 3900 and 5000 give -100, 400 and 1500, and the second point wins.
// With no players the pick is random and may repeat the last point.
int cNetSpawnPoints::chooseBand(const Set& s, const sNetSpawnPlayer* players, int count) {
    if (count == 0) return static_cast<int>(RpRandom() % static_cast<std::uint32_t>(s.count));
    const float band = Band(count);
    BestDifference best;
    for (int i = 0; i < s.count; ++i)
        if (!isLast(s, i)) best.offer(i, Nearest(*s.points[i], players, count) - band);
    return best.result() >= 0 ? best.result() : chooseFarthest(s, players, count);
}

// Looks for a point about 500 from the nearest team mate and clear of enemies; without a mate in
// the match it falls back to the band rule.
int cNetSpawnPoints::chooseNearMates(const Set& s, const sNetSpawnPlayer* players, int count, int team) {
    if (count == 0) return static_cast<int>(RpRandom() % static_cast<std::uint32_t>(s.count));
    bool mates = false;
    for (int i = 0; i < count; ++i) mates = mates || players[i].team == team;
    if (!mates) return chooseBand(s, players, count);
    float limit = kNearLimit;
    BestDifference best;
    for (int i = 0; i < s.count; ++i) {
        if (isLast(s, i)) continue;
        const float m = Nearest(*s.points[i], players, count, team);
        const float e = Nearest(*s.points[i], players, count, -team);
        if (!(e > limit)) continue;
        // The enemy limit rises while the set is walked, so the order of points matters: after one
        // with an enemy at 800, a later one with an enemy at 600 is dropped. An enemy at 3000 or
        // more leaves the limit alone.
        if (e < 3000.0f) limit = e;
        // A mate at 600 gives 100 and one at 450 gives -50; the first wins, as a non-negative
        // difference goes before a negative one.
        best.offer(i, m - 500.0f);
    }
    return best.result() >= 0 ? best.result() : chooseFarthest(s, players, count);
}

// Starts at a random entry and goes round the set once, taking the first point with nobody within
// the near limit. If none qualifies the starting entry is used, even if it is crowded or was the
// last chosen.
int cNetSpawnPoints::chooseWalk(const Set& s, const sNetSpawnPlayer* players, int count) {
    const int start = static_cast<int>(RpRandom() % static_cast<std::uint32_t>(s.count));
    for (int n = 0; n < s.count; ++n) {
        const int i = (start + n) % s.count;
        if (!isLast(s, i) && Nearest(*s.points[i], players, count) > kNearLimit) return i;
    }
    return start;
}

int cNetSpawnPoints::choose(int set, const sNetSpawnPlayer* players, int count, int strategy, int team) {
    // An empty or missing set has no point to give.
    if (set < 0 || set >= m_setCount || m_sets[set].count <= 0) return -1;
    // Players past the sixteenth are ignored.
    if (count < 0) count = 0;
    if (count > kMaxPlayers) count = kMaxPlayers;
    const Set& s = m_sets[set];
    int entry = -1;
    switch (strategy) {
        case 2: entry = chooseBand(s, players, count); break;
        case 3: entry = chooseNearMates(s, players, count, team); break;
        case 4:
        case 5: entry = chooseWalk(s, players, count); break;
        case -1: return -1;
        default: entry = static_cast<int>(RpRandom() % static_cast<std::uint32_t>(s.count)); break;
    }
    // The rules return a position within the set; it is turned into the index in the full list,
    // which isLast compares against.
    m_lastChosen = s.points[entry]->pointIndex;
    return m_lastChosen;
}

// Gives null for an index whose point has died. The matrix lies in the point's own info, so the
// pointer is good only while that point lives.
const RwMatrix* cNetSpawnPoints::getSpawnMatrix(int index) const {
    if (index < 0 || index >= m_all.count || !m_all.points[index]) return nullptr;
    return &m_all.points[index]->matrix;
}

const int* cNetSpawnPoints::getSpawnSections(int index) const {
    if (index < 0 || index >= m_all.count || !m_all.points[index]) return nullptr;
    return m_all.points[index]->sections;
}

void cNetSpawnPoints::resetSets() {
    m_all = Set{};
    for (Set& s : m_sets) s = Set{};
    m_setCount = 0;
    // Indexes start again from 0 after this, so an old one would wrongly exclude a new point.
    m_lastChosen = -1;
}

cNetSpawnPoints& GetNetSpawnPoints() {
    // File scope: the one table of the match's spawn points.
    static cNetSpawnPoints points;
    return points;
}
