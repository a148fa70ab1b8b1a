/*
 * Runs the pause menu as a table of pages, with the menu itself at index 0 and its sub-pages at 1
 * to 20. The buttons end in showSubPage, which stores where Back leads and lets switchTo swap the
 * page on the proxy layer. m_currentIndex outlives hide, so the menu opens again on the page it
 * was left on. The constructor makes, builds and hides the sub-pages; enter then refreshes them,
 * the map picture and the texts for a level. The vote state last seen sets both the vote button's
 * label and the page it opens.
 */
#include "ui/ingame/pause_menu_page.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "core/host_log.h"
#include "core/loc_tables.h"
#include "core/loc_text.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/rules/net_vote_state.h"
#include "ui/ingame/ingame_page_services.h"
#include "ui/ingame/team_choice.h"
#include "ui/online/net_menu_calls.h"
#include "ui/online/net_settings.h"
#include "ui/online/two_option_prompt.h"
#include "ui/ui_proxy_widget.h"

namespace {
// File scope: the one pause menu page while it exists.
cPauseMenuPage* g_pauseMenu = nullptr;

constexpr int kDeathmatch = 1;
constexpr int kHighestMap = 7;

// Leaves out 0, the menu itself: switchTo, show and hide use this test so that they do not call
// the menu's own show or hide as if it were a sub-page.
bool IsSubPage(int index) { return index >= 1 && index < kPauseSubPages; }
bool InTable(int index) { return index >= 0 && index < kPauseSubPages; }

int RunningGameType() { return GetNetGameFlow().settings().gameType; }

}  // namespace

// Holds each number from 1 to 20 once. A number left out would leave its table entry null, and
// that page could not be opened.
const int kPauseSubPageOrder[kPauseSubPages - 1] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 4, 17, 15, 16, 14, 2, 3, 18, 19, 1, 20};

cPauseMenuPage* GetPauseMenuPage() { return g_pauseMenu; }

cPauseMenuPage::cPauseMenuPage(const char* layoutName, cIngamePageMaker* maker)
    : cIngameSubPage(layoutName, nullptr),
      m_resume(this, &cPauseMenuPage::resume),
      m_weapons(this, &cPauseMenuPage::showWeapons),
      m_team(this, &cPauseMenuPage::showTeam, &cPauseMenuPage::teamEnabled),
      m_host(this, &cPauseMenuPage::showHost, &cPauseMenuPage::hostEnabled),
      m_vote(this, &cPauseMenuPage::vote, &cPauseMenuPage::voteEnabled),
      m_settings(this, &cPauseMenuPage::showSettings),
      m_quit(this, &cPauseMenuPage::showQuit),
      m_debug(this, &cPauseMenuPage::showDebug),
      m_kill(this, &cPauseMenuPage::kill, &cPauseMenuPage::killEnabled),
      m_killYes(this, &cPauseMenuPage::killYes),
      m_killNo(this, &cPauseMenuPage::killNo) {
    bind("map", &m_map);
    bind("votetext", &m_voteText);
    bind("mapname", &m_mapName);
    bind("gametype", &m_gameType);
    bind("gametypeinfo", &m_gameTypeInfo);
    // Set before the sub-pages are made, so GetPauseMenuPage already answers while their
    // constructors run.
    g_pauseMenu = this;
    LocLoadGroup(eLocGroupIngame);
    // Entry 0 has no owner in m_owned, since the menu must not delete itself.
    m_subPages[0] = this;
    for (int index : kPauseSubPageOrder) {
        m_owned[index].reset(maker ? maker->makeSubPage(index, this) : nullptr);
        m_subPages[index] = m_owned[index].get();
    }
    bind("resume", &m_resume);
    bind("weapons", &m_weapons);
    bind("team", &m_team);
    bind("host", &m_host);
    bind("vote", &m_vote);
    bind("settings", &m_settings);
    bind("quit", &m_quit);
    bind("kill", &m_kill);
    bind("debug", &m_debug);
    // The current index follows the loop, so currentSubPage answers the page being built. baseHide
    // is used so that a page's own hide does not run before it was ever shown.
    for (int index = 0; index < kPauseSubPages; ++index) {
        m_currentIndex = index;
        if (!m_subPages[index]) continue;
        BuildPageNow(m_subPages[index]);
        m_subPages[index]->baseHide();
    }
    m_currentIndex = 0;
    cUiSoundPlayer::setCurrent(&m_soundPlayer);
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->setTopOnly(1);
    CreateIngameTwoOptionPrompt();
}

cPauseMenuPage::~cPauseMenuPage() {
    if (g_pauseMenu == this) g_pauseMenu = nullptr;
    // Cleared only if it is still this menu's player, so one installed later stays.
    if (cUiSoundPlayer::current() == &m_soundPlayer) cUiSoundPlayer::setCurrent(nullptr);
    dropMapPicture();
    cUiProxyWidget* layer = GetUiProxyWidget();
    for (int index = 1; index < kPauseSubPages; ++index) {
        // A page must leave the layer before it is freed, or the layer would keep a pointer to a
        // dead page.
        if (layer && m_owned[index] && layer->contains(m_owned[index].get())) layer->remove(m_owned[index].get());
        m_owned[index].reset();
        m_subPages[index] = nullptr;
    }
    LocUnloadGroup(eLocGroupIngame);
    DestroyTwoOptionPrompt();
}

cIngameSubPage* cPauseMenuPage::subPage(int index) const { return InTable(index) ? m_subPages[index] : nullptr; }

cIngameSubPage* cPauseMenuPage::currentSubPage() { return subPage(m_currentIndex); }

// Going from 0 to 13 takes the menu off the layer without hiding it, then pushes, focuses and
// shows the settings page. An index without a page, such as 21, still closes the current page and
// answers 1 with nothing opened.
int cPauseMenuPage::switchTo(int index, int) {
    if (index == m_currentIndex) return 0;
    cUiProxyWidget* layer = GetUiProxyWidget();
    if (cIngameSubPage* current = subPage(m_currentIndex)) {
        current->onUnfocus();
        if (layer) layer->remove(current);
        if (IsSubPage(m_currentIndex)) current->hide();
    }
    // Changed between the two halves, so the old page is still the current one during its hide,
    // and the new one is during its show.
    m_currentIndex = index;
    cIngameSubPage* next = subPage(index);
    if (!next) return 1;
    // The line a pad script waits on before it presses on the page.
    HostLog("menus: pause page %d %s\n", index, next->fileName().c_str());
    if (layer) layer->push(next);
    // Skipped when the page already has the focus, so onFocus does not run twice.
    if (!cWidget::isFocused(next)) next->onFocus();
    if (IsSubPage(index)) next->show();
    return 1;
}

// The return index is stored even when the page is already showing and switchTo does nothing.
int cPauseMenuPage::showSubPage(int index, int returnIndex) {
    if (cIngameSubPage* page = subPage(index)) page->setReturnIndex(returnIndex);
    return switchTo(index, returnIndex);
}

void cPauseMenuPage::castVoteAndReturn(bool yes) {
    CastVote(yes);
    showSubPage(0, 0);
}

int cPauseMenuPage::returnToMain() { return showSubPage(0, 0); }

void cPauseMenuPage::answerQuit(bool yes) {
    if (yes)
        LeaveNetGame();
    else
        returnToMain();
}

// Yes takes the team picked on page 2, or keeps the present respawn team if that page offers no
// choice, then leaves the pause and kills the player. No flips the choice back and reopens the
// page: a chosen 4 becomes 2, and anything else becomes 4.
void cPauseMenuPage::answerDefect(bool yes) {
    auto* teams = dynamic_cast<cTeamChoice*>(subPage(2));
    if (yes) {
        SetRespawnTeam(teams ? teams->chosenTeam() : GetRespawnTeam());
        resume();
        KillLocalPlayer();
        return;
    }
    if (teams) teams->setChosenTeam(teams->chosenTeam() == 4 ? 2 : 4);
    showSubPage(2, 0);
}

// Only the request is cleared; no page is hidden here. Without an installed service nothing
// happens.
int cPauseMenuPage::resume() {
    if (auto request = GetIngamePageServices().setPauseRequest) request(0);
    return 0;
}

// Uses the flags seen when the label was last set, so the button opens what its label says. A
// result comes first (12), then no vote running (8), then the page for the running vote's kind:
// kind 2 opens page 5. An unknown kind opens nothing.
int cPauseMenuPage::vote() {
    int index = -1;
    if (m_voteResultSeen)
        index = 12;
    else if (m_voteIdleSeen)
        index = 8;
    else
        switch (GetNetGameSession().vote().kind()) {
            case 0: index = 6; break;
            case 1: index = 7; break;
            case 2: index = 5; break;
            default: break;
        }
    if (index >= 0) showSubPage(index, 0);
    return 0;
}

int cPauseMenuPage::kill() {
    ShowTwoOptionPrompt(LocText("Kill Player"), LocText("kill_player_prompt"), LocText("Yes"), &m_killYes,
                        LocText("No"), &m_killNo, nullptr);
    return 0;
}

// Returns to the main page before resuming, so the next pause starts there.
int cPauseMenuPage::killYes() {
    KillLocalPlayer();
    showSubPage(0, 0);
    resume();
    return 0;
}

int cPauseMenuPage::teamEnabled() { return RunningGameType() != kDeathmatch ? 1 : 0; }
int cPauseMenuPage::hostEnabled() { return IsHost() ? 1 : 0; }
int cPauseMenuPage::voteEnabled() { return IsVoteIdle() || CanCastVote() ? 1 : 0; }

int cPauseMenuPage::killEnabled() {
    cNetLocalAvatar* soldier = GetNetGameSession().localAvatar();
    return soldier && soldier->isAlive() ? 1 : 0;
}

// Called from update, so the text is set again only when the vote state changes. m_labelSet forces
// the first write, as both flags start false and could match by chance. A result wins over idle in
// the label.
void cPauseMenuPage::refreshVoteLabel(bool always) {
    const bool idle = IsVoteIdle(), result = HasVoteResult();
    if (!always && m_labelSet && idle == m_voteIdleSeen && result == m_voteResultSeen) return;
    m_voteIdleSeen = idle;
    m_voteResultSeen = result;
    m_labelSet = true;
    m_voteText.setText(LocText(result ? "Confirm Vote" : idle ? "Call Vote" : "Vote Now"));
}

void cPauseMenuPage::show() {
    if (IsSubPage(m_currentIndex)) m_subPages[m_currentIndex]->show();
    refreshVoteLabel(true);
    baseShow();
    if (cIngameSubPage* current = subPage(m_currentIndex)) {
        // The check keeps a page that is already on the layer from being pushed twice.
        if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && !layer->contains(current)) layer->push(current);
    }
}

void cPauseMenuPage::hide() {
    cIngameSubPage* current = subPage(m_currentIndex);
    if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && current) layer->remove(current);
    if (IsSubPage(m_currentIndex) && current) current->hide();
    baseHide();
}

void cPauseMenuPage::update(float seconds) {
    refreshVoteLabel(false);
    cIngameSubPage::update(seconds);
}

// Released in order of use: the widget lets go of the list, then the list goes, then the image
// file its picture came from.
void cPauseMenuPage::dropMapPicture() {
    if (m_map.target()) m_map.setImageList(nullptr);
    m_mapComponent.reset();
    m_mapImage.release();
}

void cPauseMenuPage::enter() {
    BuildPageNow(this);
    for (int index = 1; index < kPauseSubPages; ++index) {
        if (!m_subPages[index]) continue;
        BuildPageNow(m_subPages[index]);
        m_subPages[index]->enter();
    }
    const int type = RunningGameType();
    const char* key = type == 1 ? "info_type_dm" : type == 2 ? "info_type_tdm" : type == 4 ? "info_type_ctf"
                                                                 : type == 8 ? "info_type_sd" : "";
    m_gameType.setText(LocText(key));
    // Types 1 and 2 share the "_death" picture.
    const char* suffix = type == 8 ? "_destroy" : type == 4 ? "_ctf" : "_death";
    dropMapPicture();
    // Picture and name are emptied before the early returns below, so a map that cannot be
    // resolved shows blank and not the previous level's.
    m_mapName.setText("");
    const int map = GetNetSettings().mapIndex;
    // A negative index names no map either.
    if (map < 0 || map > kHighestMap) return;
    const std::string folder = GetMapName(map);
    // The number starts at the fourth character. The length test comes first so that folder[3]
    // exists. A folder called "abc05x" would give 5, as atoi stops at the first non-digit, and
    // with type 4 the image name is "gui_map5_ctf".
    if (folder.size() < 4 || !std::isdigit(static_cast<unsigned char>(folder[3]))) return;
    const int number = std::atoi(folder.c_str() + 3);
    const std::string image = "gui_map" + std::to_string(number) + suffix;
    m_mapImage = cUiImageFile::get(image.c_str());
    if (!m_mapImage.get()) return;
    m_mapComponent = std::make_unique<cUiImageList>();
    m_mapComponent->images[kUiStateNormal] = cUiImageFile::findImage(m_mapImage.get(), "map");
    m_mapComponent->fill();
    if (m_map.target()) m_map.setImageList(m_mapComponent.get());
    m_mapName.setText(LocText(folder.c_str()));
}
