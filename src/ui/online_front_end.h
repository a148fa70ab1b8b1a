#pragma once
// The online front end the front-end start runs with its camera. (Stand-in
// for the layout pages: each run does the log-on page's least part,
// connecting the card's first network configuration, then hosts a game, or
// joins the one the host options name, until it has played as many as it
// was asked to, one by default; the next run chooses the boot program.)

#include "tnet/net_game_records.h"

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

    // The records a join's LAN browse fills while it looks for the host.
    static constexpr int kBrowseRecords = 64;

private:
    RwCamera* m_camera;
    ServerRecord m_browseRecords[kBrowseRecords];
};

// Games hosted (or joined) since the program's start-up.
int FrontEndGamesHosted();
// How many games the front end hosts before it leaves (0: it leaves at its
// first run).
void FrontEndSetGamesToHost(int games);
// Join the host at address:port (found by a LAN browse of that port) in
// place of hosting; port 0 hosts again.
void FrontEndSetJoinTarget(const std::uint8_t address[4], std::uint16_t port);
// The session size option of a hosted game: 1, 2 or 4 (4, 8 or 16 players).
void FrontEndSetSessionSize(int option);
// No game hosted yet, as at the program's start.
void OnlineFrontEndReset();
