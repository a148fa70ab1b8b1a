#include "game/network_front_end_hooks.h"

#include "core/host_log.h"
#include "core/language_mapping.h"
#include "core/loc_text.h"
#include "core/settings_record.h"
#include "core/text_buffer.h"
#include "input/keyboard.h"
#include "multiplayer/net_debug_console.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "render/fade.h"
#include "tnet/net_game.h"
#include "tnet/net_log.h"
#include "tnet/net_messenger.h"
#include "ui/ingame/cancel_warning_screen.h"
#include "ui/online/net_menu_calls.h"

namespace {

constexpr int kNetworkLog = 2;
constexpr int kMaxPlayers = 16;

// The network loss: never gives the warning up to another owner; Cancel
// leaves the game; the page shows the cancel legend.
class NetworkLostWarning final : public cWarningOwner {
public:
    void onCancel(cCancelWarningScreen*) override { LeaveNetGame(); }
    int mayBeDisplaced() const override { return 0; }
    void onClosed() override {}
    int warningLegends() const override { return kUiLegendCancel; }
};

NetworkLostWarning g_networkLostWarning;

bool LinkDown(const cNetGameSession& session) {
    const cNetGame* game = session.netGame();
    return !game || !game->isLinkUp();
}

// Tells every other player that the game is over.
void SendGameOver(const cNetGameSession& session) {
    cNetMessenger* messenger = session.messenger();
    if (!messenger) return;
    std::uint16_t mask = session.playerMask();
    int self = session.getLocalPlayerIndex();
    if (self >= 0 && self < kMaxPlayers) mask = static_cast<std::uint16_t>(mask & ~(1u << self));
    sNetFlowGameOver gameOver;
    messenger->sendGuaranteedInOrder(&gameOver, mask);
}

}  // namespace

cWarningOwner* NetworkLostWarningOwner() { return &g_networkLostWarning; }

void NetworkFrontEndStart() {
    SetNetLogHandler(NetLogToConsole);
    TextBufferCreate(kFrontEndTextBufferBytes);
    LanguageMapping language = MapProfileLanguage(GetLanguage());
    // No group is loaded yet, so this only records the language.
    LocSetLanguage(language.textLanguage);
    SetNetStatusLanguage(language.statusLanguage);
    GetNetGameSession().start();
    LocLoadGroup(eLocGroupGlobal);
}

void NetworkFrontEndStop() {
    GetNetGameSession().stop();
    TextBufferDestroy();
}

void NetworkFrontEndUpdate(float frameTime) {
    cNetGameSession& session = GetNetGameSession();
    session.update(frameTime);
    KeyboardUpdate();
    if (!cCancelWarningScreen::isAvailable()) return;
    bool linkDown = LinkDown(session);
    if (cCancelWarningScreen::isShownFor(&g_networkLostWarning)) {
        // No fade may cover the warning.
        FadeHidden = 1;
        if (linkDown) return;
        cCancelWarningScreen::hide(&g_networkLostWarning);
        HostLog("menus: the network-loss warning clears\n");
        GetFlowRoundScoreState();
        return;
    }
    // Without a network game there is no link to lose (a level played
    // without a session).
    // Nor once the game is being left (Cancel pressed on an earlier warning).
    const cNetGameFlow& flow = GetNetGameFlow();
    if (!session.netGame() || !linkDown || flow.m_returnToFrontEnd || flow.isGameOverPending()) return;
    if (!cCancelWarningScreen::show(&g_networkLostWarning)) return;
    cCancelWarningScreen::setText(LocText("NO_NETWORK_CONNECTION", eLocGroupGlobal).c_str(), &g_networkLostWarning);
    HostLog("menus: the network-loss warning shows\n");
    if (IsHost()) SendGameOver(session);
    session.disconnect();
}

void NetLogToConsole(const char* text) { cNetDebugConsole::get().addLine(text, kNetworkLog); }
void NetDebugConsoleDraw() { cNetDebugConsole::get().draw(); }
void NetFlowLoadingLevel() { GetNetGameFlow().enterLoadingLevel(); }
void NetFlowLevelReady() { GetNetGameFlow().onLevelLoaded(); }
void NetQuitGame() { GetNetGameSession().restartLevel(); }
void NetFlowRestartRound() { GetNetGameFlow().enterGame(); }
void NetLeaveGame() { GetNetGameSession().leaveGame(); }
