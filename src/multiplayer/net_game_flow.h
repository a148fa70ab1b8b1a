#pragma once
// The network game flow. (Placeholder: holds the state words the game main
// and the front-end hooks read and set; the flow's states are the real ones.)

// Game message ids of the flow.
constexpr int kNetMsgFlowGameOver = 26;

class cNetGameFlow {
public:
    enum State { eIdle = 0, ePlaying = 1, eLoadingLevel = 2, eEndScores = 3 };

    void enterLoadingLevel();
    void updateLoadingLevel();
    void enterGame();
    void reset();
    static void waitForLoadDirective();

    int state() const { return m_state; }
    int getState() const { return m_state; }
    // The end scores, as after a kick (the host ended the game).
    void enterEndScores() { m_state = eEndScores; }

    bool m_returnToFrontEnd = false;
    int m_companion = 0;

private:
    int m_state = eIdle;
    bool m_roundEntered = false;
};

cNetGameFlow& GetNetGameFlow();

// Starts the end of the game (fade, then the return to the front end);
// 1 when it started it, otherwise the flag's earlier value.
int GetFlowRoundScoreState();
// True when this console hosts the session.
bool IsHost();
