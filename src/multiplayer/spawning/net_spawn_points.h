#pragma once
// The spawn points of a match, filed at game start into spawn sets: one for
// deathmatch, one per team for team games, one per team and group for the
// objective games. The host picks a point from a set by a rule of the game
// type and of where the other players stand.

#include "platform/rw/rw_matrix.h"

#include <cstdint>

// What a spawn point level object files.
struct sNetSpawnPointInfo {
    int pointIndex = -1;
    int gameTypeMask = 1;
    int sizeMask = 1;
    int teamMask = 1;
    int usesGroup = 0;
    int group = -1;
    RwMatrix matrix{};
    int sections[4] = {};
};

// Another player as the choice sees him.
struct sNetSpawnPlayer {
    RwV3d position{};
    int team = 0;
};

class cNetSpawnPoints {
public:
    static constexpr int kSets = 10;
    static constexpr int kPointsPerSet = 150;
    static constexpr int kMaxPlayers = 16;
    static constexpr float kNearLimit = 120.0f;

    struct Set {
        int team = 1;
        int group = -1;
        int count = 0;
        sNetSpawnPointInfo* points[kPointsPerSet] = {};
        int roundRobin = -1;
    };

    // Files the point for the game type and session size; false when it was
    // skipped (or refused: a full set, no set left).
    bool addSpawnPoint(sNetSpawnPointInfo* point, int gameType, int sizeOption);
    // A dying point leaves every set.
    void forget(const sNetSpawnPointInfo* point);
    int findSet(int team, int group) const;
    // The chosen point's index in all, or -1 (an empty or missing set, the
    // strategy of no choice).
    int choose(int set, const sNetSpawnPlayer* players, int count, int strategy, int team);
    const RwMatrix* getSpawnMatrix(int index) const;
    const int* getSpawnSections(int index) const;
    void resetSets();
    int setCount() const { return m_setCount; }
    const Set& set(int n) const { return m_sets[n < 0 || n >= kSets ? 0 : n]; }
    const Set& all() const { return m_all; }
    int lastChosen() const { return m_lastChosen; }

    // The strategy of a game type: 2, 3, 4, 5; -1 for supremacy, 0 others.
    static int StrategyOf(int gameType);

private:
    static bool Add(Set& set, sNetSpawnPointInfo* point);
    int chooseBand(const Set& s, const sNetSpawnPlayer* players, int count);
    int chooseNearMates(const Set& s, const sNetSpawnPlayer* players, int count, int team);
    int chooseWalk(const Set& s, const sNetSpawnPlayer* players, int count);
    int chooseFarthest(const Set& s, const sNetSpawnPlayer* players, int count) const;
    bool isLast(const Set& s, int entry) const { return s.points[entry]->pointIndex == m_lastChosen; }

    Set m_all;
    int m_setCount = 0;
    Set m_sets[kSets];
    int m_lastChosen = -1;
};

cNetSpawnPoints& GetNetSpawnPoints();
