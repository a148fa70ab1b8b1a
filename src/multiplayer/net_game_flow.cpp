#include "multiplayer/net_game_flow.h"

#include "multiplayer/net_game_session.h"

void cNetGameFlow::enterLoadingLevel() {
    m_state = eLoadingLevel;
    m_roundEntered = false;
}

void cNetGameFlow::updateLoadingLevel() {
    if (m_roundEntered) return;
    m_state = ePlaying;
    m_roundEntered = true;
}

void cNetGameFlow::enterGame() {
    if (m_roundEntered) return;
    m_state = ePlaying;
    m_roundEntered = true;
}

void cNetGameFlow::reset() {
    m_state = eIdle;
    m_roundEntered = false;
    m_returnToFrontEnd = false;
}

// The host gives the directive itself; no client exists yet.
void cNetGameFlow::waitForLoadDirective() {}

cNetGameFlow& GetNetGameFlow() {
    static cNetGameFlow flow;
    return flow;
}

int GetFlowRoundScoreState() {
    cNetGameFlow& flow = GetNetGameFlow();
    int was = flow.m_returnToFrontEnd ? 1 : 0;
    if (was) return was;
    flow.m_returnToFrontEnd = true;
    return 1;
}

bool IsHost() { return GetNetGameSession().isHosting(); }
