/*
 * Runs two pages on the way to player setup: one steps through agreement texts, the other polls an
 * availability check and reports the outcome. Both change pages through ShowOnlinePage, which
 * hands a registry page to the running holder, and both start afresh in onEnter. The connect page
 * is a state machine advanced by update: start, checking, then available or unavailable. Its
 * failure page is a separate layer pushed over it, whose buttons call back into the connect page
 * to restart the check or leave.
 */
#include "ui/online/agreement_pages.h"

#include "core/host_log.h"
#include "core/loc_tables.h"
#include "core/loc_text.h"
#include "multiplayer/net_game_session.h"
#include "tnet/game_spy_net_game.h"
#include "ui/online/front_end_road.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/ui_proxy_widget.h"

namespace {

constexpr int kPlayerSetupPage = 11;
constexpr int kConnectPage = 10;

// The contains test keeps a page from being stacked twice; without a proxy layer nothing happens.
void Push(cOnlinePage& page) {
    cUiProxyWidget* layer = GetUiProxyWidget();
    if (layer && !layer->contains(&page)) layer->push(&page);
}

void Remove(cOnlinePage& page) {
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->remove(&page);
}

bool IsCurrent(const cOnlinePage* page) {
    const cOnlinePageHolder* holder = cOnlinePageHolder::get();
    return holder && holder->currentPage() == page;
}

}  // namespace

void ShowOnlinePage(int id) {
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->showPage(cOnlinePageRegistry::getPage(id));
}

cEulaPage::cEulaPage()
    : cOnlinePage("EULA.layout", nullptr, 1),
      m_back(this, &cEulaPage::back),
      m_accept(this, &cEulaPage::accept),
      m_prevPage(this, &cEulaPage::prevPage, &cEulaPage::prevPageEnabled) {
    // The group has to be loaded before the texts are looked up in it; the destructor unloads it
    // again. Only five of the eight screens are filled, and the empty ones mark the end for
    // lastScreen.
    LocLoadGroup(eLocGroupEula);
    const char* keys[] = {"EULA_SCREEN_1", "EULA_SCREEN_2", "EULA_SCREEN_3", "EULA_SCREEN_4", "EULA_SCREEN_5"};
    for (int i = 0; i < 5; ++i) m_screens[i] = LocText(keys[i], eLocGroupEula);
    bind("Back", &m_back);
    bind("Accept", &m_accept);
    bind("PrevPage", &m_prevPage);
    bind("Agreement", &m_agreement);
    bind("AcceptText", &m_acceptText);
}

cEulaPage::~cEulaPage() { LocUnloadGroup(eLocGroupEula); }

// The array bound is tested first, so the look at the next screen never runs past the end. With
// all five texts present, index 4 is last because entry 5 is empty.
bool cEulaPage::lastScreen() const { return m_screen == kScreens - 1 || m_screens[m_screen + 1].empty(); }

void cEulaPage::refresh() {
    m_acceptText.setText(LocText(lastScreen() ? "Accept" : "Next page"));
    m_agreement.setText(m_screens[m_screen]);
}

void cEulaPage::onEnter() {
    m_screen = 0;
    m_roadTaken = false;
    refresh();
}

void cEulaPage::update(float seconds) {
    cOnlinePage::update(seconds);
    // The host options' roads accept every screen, one a frame.
    if (FrontEndRoad().road != kRoadPad && IsCurrent(this) && !m_roadTaken) {
        // Set before accept leaves the page, so that the last screen is accepted only once per
        // visit even if this page is still current next frame.
        if (lastScreen()) m_roadTaken = true;
        accept();
    }
}

int cEulaPage::accept() {
    if (lastScreen()) {
        ShowOnlinePage(kConnectPage);
    } else {
        ++m_screen;
        refresh();
    }
    return 0;
}

int cEulaPage::prevPage() {
    if (m_screen > 0) --m_screen;
    refresh();
    return 0;
}

int cEulaPage::back() {
    ShowOnlinePage(cOnlinePageRegistry::kLogOnPage);
    return 0;
}

cGameSpyConnectPage::cGameSpyConnectPage()
    : cOnlinePage("GameSpy.layout", nullptr, 1),
      m_connecting(LocText("GAMESPY_CONNECTING")),
      m_success(LocText("GAMESPY_SUCCESS")),
      m_failurePage("GameSpyFailed.layout", nullptr, 1),
      m_back(this, &cGameSpyConnectPage::back),
      m_tryAgain(this, &cGameSpyConnectPage::tryAgain),
      m_cancel(this, &cGameSpyConnectPage::cancel) {
    bind("Status", &m_status);
    bind("Back", &m_back);
    m_failurePage.bind("Cancel", &m_cancel);
    m_failurePage.bind("TryAgain", &m_tryAgain);
    m_failurePage.bind("Status", &m_failureStatus);
}

// Also needed after cancel, which leaves the state at kUnavailable: without the reset a new visit
// would never start another check.
void cGameSpyConnectPage::onEnter() {
    m_state = kStart;
    m_successTime = 0.0f;
}

int cGameSpyConnectPage::back() {
    ShowOnlinePage(cOnlinePageRegistry::kLogOnPage);
    return 0;
}

int cGameSpyConnectPage::tryAgain() {
    m_state = kStart;
    Remove(m_failurePage);
    return 0;
}

int cGameSpyConnectPage::cancel() {
    Remove(m_failurePage);
    ShowOnlinePage(cOnlinePageRegistry::kLogOnPage);
    return 0;
}

void cGameSpyConnectPage::update(float seconds) {
    cOnlinePage::update(seconds);
    // The failure page is updated from here on every pass, whether or not it is on the layer.
    m_failurePage.update(seconds);
    PumpNetworkOnce();
    switch (m_state) {
        case kStart:
            // The host options' LAN roads (the pad's too) play without the matchmaking service: nothing to check.
            if ((FrontEndRoad().road != kRoadPad || FrontEndRoad().pages) &&
                (FrontEndRoad().lan || !dynamic_cast<cGameSpyNetGame*>(GetNetGameSession().netGame()))) {
                m_state = kAvailable;
                m_status.setText(m_success);
                break;
            }
            // A check that does not start leaves the state at 0, which shows as unavailable.
            StartAvailabilityCheck();
            m_state = kChecking;
            break;
        case kChecking:
            switch (GetAvailabilityState()) {
                // The tripled time runs the shared clock through its 0 to 3 dots in a third of a
                // second: a 0.1 s frame moves it from 0 to 0.3, and 0.3 * 4 cuts down to one dot.
                case 1: m_status.setText(AnimateDots(m_connecting, seconds * 3.0f)); break;
                case 2:
                    m_state = kAvailable;
                    m_status.setText(m_success);
                    HostLog("front end: the matchmaking service is available\n");
                    break;
                default: {
                    // 3 and 4 are outages; 0 means no check ran, which is no success either.
                    m_state = kUnavailable;
                    Push(m_failurePage);
                    // State 4 alone gives the temporary text; 0 and 3 both give the permanent one.
                    const char* key = GetAvailabilityState() == 4 ? "GAMESPY_TEMP_DOWN" : "GAMESPY_PERM_DOWN";
                    m_failureStatus.setText(LocText(key));
                    HostLog("front end: the matchmaking check failed: %s\n", key);
                    break;
                }
            }
            break;
        case kAvailable:
            m_successTime += seconds;
            // The wait must be exceeded, not just reached: with 0.5 s frames the fourth adds up to
            // 2.0 and stays, and the fifth moves on.
            if (m_successTime > kSuccessWait) {
                m_state = kStart;
                ShowOnlinePage(kPlayerSetupPage);
            }
            break;
        // kUnavailable rests here until tryAgain or onEnter sets the state back to kStart.
        default: break;
    }
}
