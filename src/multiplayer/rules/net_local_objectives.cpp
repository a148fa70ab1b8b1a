/*
 * Turns the local player's position and action control into requests to the session's bomb and
 * flag tables, which hold the shared state. Each frame update follows the game type: bombs run as
 * a small state machine (on foot, planting, defusing), flags by the distance to where they lie.
 * The site and base set by the script are kept between frames for it to read. A death or another
 * player's change ends a local action from outside that loop.
 */
#include "multiplayer/rules/net_local_objectives.h"

#include "core/host_log.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"

#include <cmath>

namespace {

// The height is the whole height, centred on the point: with 80 and 200, feet 60 to the side and
// 90 above are inside, 110 above are not.
bool InCylinder(const RwV3d& p, const RwV3d& centre, float radius, float height) {
    const float dx = p.x - centre.x, dz = p.z - centre.z;
    return dx * dx + dz * dz <= radius * radius && std::fabs(p.y - centre.y) <= height * 0.5f;
}

int Attackers() { return GetNetGameFlow().sidesSwapped() ? 4 : 2; }

}  // namespace

void cNetLocalObjectives::reset() { *this = cNetLocalObjectives{}; }

void cNetLocalObjectives::setBombSite(int slot) {
    if (slot != m_bombSite) {
        if (slot >= 0)
            HostLog("net: the local player stands at bomb site %d\n", slot);
        else
            HostLog("net: the local player leaves bomb site %d\n", m_bombSite);
    }
    // The slot is stored first, yet stop still finds the right site because it works from
    // m_actionSite. A defuse is not ended here; updateBomb checks its distance itself.
    m_bombSite = slot;
    // Leaving the site abandons a plant under way.
    if (slot < 0 && m_action == ePlanting) stop(0, nullptr);
}

// Ends the local action with a last request for its site. The request goes first, since clearing
// m_actionSite loses the slot.
void cNetLocalObjectives::stop(int state, const RwV3d* feet) {
    if (m_actionSite >= 0) GetNetGameSession().bombTable().requestSiteState(m_actionSite, state, feet);
    m_action = eOnFoot;
    m_actionSite = -1;
}

void cNetLocalObjectives::update(float frameTime, const RwV3d& feet, int team, bool action, bool release) {
    const int type = GetNetGameSession().gameType();
    m_icon = 0;
    if (type == eGameSearchAndDestroy) updateBomb(frameTime / 60.0f, feet, team, action, release);
    if (type == eGameCaptureTheFlag) updateFlags(feet, team);
}

void cNetLocalObjectives::updateBomb(float seconds, const RwV3d& feet, int team, bool action, bool release) {
    cNetBombStateTable& table = GetNetGameSession().bombTable();
    switch (m_action) {
        case eOnFoot:
            if (team == Attackers())
                m_icon = m_bombSite >= 0 && table.record(m_bombSite).state == 0 ? 10 : 0;
            else
                nearBomb(table.findSiteNear(feet, false));
            if (!action) return;
            if (team == Attackers() && m_bombSite >= 0 && table.record(m_bombSite).state == 0) {
                m_actionTime = 0;
                m_actionSite = m_bombSite;
                m_action = ePlanting;
                table.requestSiteState(m_actionSite, 2, nullptr);
            } else if (team != Attackers()) {
                const int site = table.findSiteNear(feet, false);
                if (site < 0) return;
                m_actionTime = 0;
                m_actionSite = site;
                m_action = eDefusing;
                // A client's record shows the defuse once the host answers.
                m_awaitingHost = !GetNetGameSession().isHosting();
                table.requestSiteState(site, 4, nullptr);
            }
            return;
        case ePlanting:
            // Letting go or leaving gives the site back as idle, and the next try starts from
            // zero. Held for 4 seconds, 120 frames at 30 a second, the site goes to 3 with the
            // feet passed along.
            if (release || m_bombSite < 0) {
                stop(0, nullptr);
                return;
            }
            m_actionTime += seconds;
            if (m_actionTime >= kActionSeconds) stop(3, &feet);
            return;
        case eDefusing: {
            if (table.findSiteNear(feet, true) < 0 || release) {
                stop(3, nullptr);
                return;
            }
            const int now = table.record(m_actionSite).state;
            if (now == 4) m_awaitingHost = false;
            // The defuse goes on while the record says 4, or still says 3 on a client the host has
            // not answered. Once 4 was seen, a fall back to 3 ends it too.
            if (now != 4 && !(m_awaitingHost && now == 3)) {
                stop(now, nullptr);
                return;
            }
            m_actionTime += seconds;
            if (m_actionTime >= kActionSeconds) stop(0, nullptr);
            return;
        }
        default:
            return;
    }
}

void cNetLocalObjectives::nearBomb(int site) {
    if (site >= 0 && site != m_bombNear) HostLog("net: the local player is by the planted bomb at site %d\n", site);
    // Keeping -1 as well lets the log line come again when he walks away and returns.
    m_bombNear = site;
    m_icon = site >= 0 ? 2 : 0;
}

void cNetLocalObjectives::updateFlags(const RwV3d& feet, int team) {
    cNetGameSession& session = GetNetGameSession();
    cNetFlagStateTable& flags = session.flagTable();
    const int self = session.getLocalPlayerIndex();
    const int own = team == 4 ? 1 : 0;
    for (int flag = 0; flag < cNetFlagStateTable::kFlags; ++flag) {
        const int state = flags.record(flag).state;
        if (state == 1 || !InCylinder(feet, flags.flagPosition(flag), 80.0f, 200.0f)) continue;
        // m_carrying is set without waiting for the host, so the next frames do not ask again;
        // onFlagTaken takes it back if another player got the flag.
        if (flag != own && !m_carrying) {
            flags.setFlagState(flag, 1, self, nullptr, false);
            m_carrying = true;
        } else if (flag == own && state == 2) {
            flags.setFlagState(flag, 0, self, nullptr, false);
        }
    }
    // For team 4 own is 1, so own ^ 1 sends flag 0 home as a capture.
    if (m_carrying && m_flagBase == own && flags.record(own).state == 0) {
        flags.setFlagState(own ^ 1, 0, self, nullptr, true);
        m_carrying = false;
    }
}

void cNetLocalObjectives::onDeath(const RwV3d& feet) {
    if (m_action == ePlanting) {
        stop(0, nullptr);
    } else if (m_action == eDefusing) {
        stop(3, nullptr);
    } else if (m_carrying) {
        cNetGameSession& session = GetNetGameSession();
        const int team = session.status().get(session.getLocalPlayerIndex());
        session.flagTable().setFlagState(cNetFlagStateTable::enemyFlagOf(team), 2, session.getLocalPlayerIndex(), &feet,
                                         false);
        m_carrying = false;
    }
}

void cNetLocalObjectives::onSiteChanged(int slot, int state) {
    // Someone else's plant or defuse at the same site: drop ours quietly.
    if (slot != m_actionSite) return;
    // No stop here: it would send a request against the change just announced.
    if ((state == 2 && m_action == ePlanting) || (state == 4 && m_action == eDefusing)) {
        m_action = eOnFoot;
        m_actionSite = -1;
    }
}

void cNetLocalObjectives::onFlagTaken(int flag, int player) {
    cNetGameSession& session = GetNetGameSession();
    const int team = session.status().get(session.getLocalPlayerIndex());
    if (player != session.getLocalPlayerIndex() && flag == cNetFlagStateTable::enemyFlagOf(team)) m_carrying = false;
}

cNetLocalObjectives& GetNetLocalObjectives() {
    // File scope: the one local player's objective actions.
    static cNetLocalObjectives objectives;
    return objectives;
}
