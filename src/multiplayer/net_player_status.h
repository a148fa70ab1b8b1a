#pragma once
// Each player's team and whether he is dead, as this console knows them:
// the team texts on the console, the automatic team choice, who is alive
// for the round, and the puppets a late joiner makes.

#include <cstdint>

class cBitStream;

class cNetPlayerStatus {
public:
    struct sRecord {
        int team = 1;  // 1 none, 2 and 4 the sides
        int dead = 1;
        int known = 0;
    };

    void reset();
    int get(int slot) const;
    const sRecord& record(int slot) const;
    // The side with fewer of the session's players: 4 when team 4 has
    // fewer, else 2.
    int autoTeam() const;
    // The session's players known to be on the team.
    int countTeam(int team) const;
    void setTeam(int slot, int team);
    void setDead(int slot, int team, int dead);
    void forget(int slot);
    // The synchronise message's part: 16 x (team 3 bits, dead 1 bit).
    void packAll(cBitStream& s) const;
    // Reads every slot; takes the unknown ones but the local one, and asks
    // for the puppets of the living. False when a team is out of range
    // (then nothing is taken).
    bool unpackAll(cBitStream& s);

private:
    sRecord m_records[16];
};
