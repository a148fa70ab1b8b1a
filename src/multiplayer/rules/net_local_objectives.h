#pragma once
// The local player's part of the objective games, each frame while the
// avatar lives: at a bomb site the attackers plant (four seconds holding
// the action), the defenders defuse a planted bomb; in capture the flag
// the player takes the enemy flag by walking up to it, returns his own
// dropped flag and captures at his own base while his flag is home.

#include "platform/rw/rw_types.h"

class cNetLocalObjectives {
public:
    static constexpr float kActionSeconds = 4.0f;
    enum eAction { eOnFoot = 0, ePlanting = 16, eDefusing = 17 };

    // The script's proximity natives (-1: none).
    void setBombSite(int slot);
    void setFlagBase(int flag) { m_flagBase = flag; }
    // One frame (frame time in 60 Hz units): the avatar's feet, its team,
    // the action control held and released this frame.
    void update(float frameTime, const RwV3d& feet, int team, bool action, bool release);
    // The avatar dies: a plant leaves the site idle, a defuse the bomb
    // planted, a carried flag drops at the feet.
    void onDeath(const RwV3d& feet);
    // The host's broadcast overtook the local action at the site.
    void onSiteChanged(int slot, int state);
    // Another player took the flag the local player thought he carried.
    void onFlagTaken(int flag, int player);
    void reset();

    int action() const { return m_action; }
    // The HUD's action icon the rules offer this frame: 10 at an idle site
    // for an attacker, 2 by a planted bomb for a defender, 0 none.
    int actionIcon() const { return m_icon; }
    int bombSite() const { return m_bombSite; }
    bool carrying() const { return m_carrying; }
    float actionTime() const { return m_actionTime; }

private:
    void updateBomb(float seconds, const RwV3d& feet, int team, bool action, bool release);
    void updateFlags(const RwV3d& feet, int team);
    void stop(int state, const RwV3d* feet);
    // A defender on foot by a planted bomb at the site (-1 none): the icon
    // it offers, told once as he comes up to it.
    void nearBomb(int site);

    int m_action = eOnFoot;
    int m_bombSite = -1;
    int m_actionSite = -1;
    // A client's defuse asked for, the host's answer not yet heard.
    bool m_awaitingHost = false;
    int m_bombNear = -1;
    float m_actionTime = 0;
    bool m_carrying = false;
    int m_flagBase = -1;
    int m_icon = 0;
};

cNetLocalObjectives& GetNetLocalObjectives();
