#pragma once
// The online front end the front-end start runs with its camera: on the
// host options' roads (--host, --join) its pages, from the log-on page
// through the session list or the create-session page into a game; without
// one, the least road of before the pages (connect the card's first
// network configuration and host). Each run plays until it has played as
// many games as it was asked to, one by default; the next run chooses the
// boot program.

#include <cstdint>

struct RwCamera;

// The camera the front-end start publishes for the pages while it runs;
// none otherwise.
extern RwCamera* FrontEndCamera;

class cOnlineFrontEnd {
public:
    explicit cOnlineFrontEnd(RwCamera* camera);
    ~cOnlineFrontEnd();
    cOnlineFrontEnd(const cOnlineFrontEnd&) = delete;
    cOnlineFrontEnd& operator=(const cOnlineFrontEnd&) = delete;

    // Runs the pages until the player leaves the front end.
    void run();
    RwCamera* camera() const { return m_camera; }

    // Called at the start of every run (tests look at what the front-end
    // start built around it); none by default.
    static void setRunObserver(void (*observer)(cOnlineFrontEnd& frontEnd));
    // Front ends alive now.
    static int liveCount();

private:
    void runPages();

    RwCamera* m_camera;
};

// Games hosted (or joined) since the program's start-up.
int FrontEndGamesHosted();
// How many games the front end hosts before it leaves (0: it leaves at its
// first run).
void FrontEndSetGamesToHost(int games);
// The pages' join road to the host at address:port (port 0: none).
void FrontEndSetJoinTarget(const std::uint8_t address[4], std::uint16_t port);
// The pages' host road.
void FrontEndSetHostRoad(bool on);
// The LAN in place of the matchmaking service, for both roads.
void FrontEndSetLan(bool lan);
// The pages run and wait for the pad: no road's own steps, the join target
// kept for the search's port.
void FrontEndSetPagesByPad(bool on);
// The session size option of a hosted game: 1, 2 or 4 (4, 8 or 16 players).
void FrontEndSetSessionSize(int option);
// The host's frame limit, which the front end's own frames (nested ones
// too) count toward: reached in the pages, they leave as the log-on page's
// Back does. 0 or less: none.
void FrontEndSetFrameLimit(long frames);
// Frames the pages' loop has run since the program's start.
long FrontEndFramesRun();
// No game hosted yet, as at the program's start.
void OnlineFrontEndReset();
