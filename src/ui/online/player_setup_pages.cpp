/*
 * Runs three front end pages whose buttons are callbacks bound to layout names. The setup page
 * takes the profile's name on entry, writes a changed one back when the player goes online, and
 * asks before leaving. The setup page and the hub also look at FrontEndRoad each update: on a road
 * other than kRoadPad they press the fitting button themselves, once per entry. The message page
 * keeps itself in a file pointer, leaves the widget layer on OK and then runs its callback.
 */
#include "ui/online/player_setup_pages.h"

#include <cstring>

#include "core/loc_text.h"
#include "ui/edit_box_widget.h"
#include "ui/online/agreement_pages.h"
#include "ui/online/front_end_road.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/online/two_option_prompt.h"
#include "ui/ui_proxy_widget.h"

namespace {

// File scope: the message page while it exists.
cMessagePage* g_messagePage = nullptr;

// False while no holder exists, so a road waits until its page is really the one shown.
bool IsCurrent(const cOnlinePage* page) {
    const cOnlinePageHolder* holder = cOnlinePageHolder::get();
    return holder && holder->currentPage() == page;
}

// A null label, or one that takes no text state, fails the cast and is skipped; a null box counts
// as unfocused.
void SetHighlight(cWidget* label, cWidget* box) {
    if (auto* text = dynamic_cast<cUiTextTarget*>(label))
        text->setState(box && cWidget::isFocused(box) ? kUiStateHighlight : kUiStateNormal);
}

}  // namespace

std::string ProfileNameOf(const std::string& name) { return name.substr(0, cPlayerSetupPage::kNameChars); }

cPlayerSetupPage::cPlayerSetupPage()
    : cOnlinePage("PlayerSetup.layout", &m_nodes, 1),
      m_back(this, &cPlayerSetupPage::back),
      m_yes(this, &cPlayerSetupPage::yes),
      m_no(this, &cPlayerSetupPage::no),
      m_playOnline(this, &cPlayerSetupPage::playOnline, &cPlayerSetupPage::playOnlineEnabled) {
    // The base class was handed the address of m_nodes before that member was constructed, so the
    // entries can be added no earlier than here.
    m_nodes.add("playername", "editbox", &m_nameBox);
    m_nodes.add("PlayerNameHeader", "text", &m_nameHeader);
    // The name's text until the page is entered, when the profile's name
    // replaces it.
    m_playerName.setText("(placeholder)");
    bind("Back", &m_back);
    bind("PlayerName", &m_playerName);
    bind("PlayOnline", &m_playOnline);
}

void cPlayerSetupPage::onEnter() {
    m_playerName.setText(GetPlayerName());
    OnlineLoggedOn = 1;
    m_roadTaken = false;
}

void cPlayerSetupPage::update(float seconds) {
    cOnlinePage::update(seconds);
    SetHighlight(m_nameHeader, m_nameBox);
    // The flag goes up before the call, so later updates do not ask for the page again; onEnter
    // lowers it.
    if (FrontEndRoad().road != kRoadPad && IsCurrent(this) && !m_roadTaken) {
        m_roadTaken = true;
        playOnline();
    }
}

// While the box is being edited the typed text decides, otherwise the stored one, so the button
// follows the keyboard.
int cPlayerSetupPage::playOnlineEnabled() {
    auto* box = dynamic_cast<cEditBoxWidget*>(m_nameBox);
    const std::string& name = box && box->isEditing() ? box->getKeyboardText() : m_playerName.text();
    return HasVisibleChar(name) ? 1 : 0;
}

int cPlayerSetupPage::playOnline() {
    // Names are kept to the profile's length, so the comparison sees what is stored.
    const std::string name = ProfileNameOf(m_playerName.text());
    // A text of 20 characters is cut to 16 first; if those 16 match the profile, nothing is
    // written.
    if (name != GetPlayerName()) SetPlayerNameAndSessionName(name.c_str());
    ShowOnlinePage(6);
    return 0;
}

// Changes nothing itself: yes() leads to the log on page, and no() has nothing to undo.
int cPlayerSetupPage::back() {
    ShowTwoOptionPrompt(LocText("Confirm disconnect"), LocText("WARN_LEAVE_DISCONNECT"), LocText("Yes"), &m_yes,
                        LocText("No"), &m_no, &m_no);
    return 0;
}

int cPlayerSetupPage::yes() {
    ShowOnlinePage(cOnlinePageRegistry::kLogOnPage);
    return 0;
}

int cPlayerSetupPage::no() { return 0; }

cPlayOnlinePage::cPlayOnlinePage()
    : cOnlinePage("PlayOnline.layout", nullptr, 1),
      m_instantAction(this, &cPlayOnlinePage::instantAction),
      m_findSession(this, &cPlayOnlinePage::findSession),
      m_createSession(this, &cPlayOnlinePage::createSession),
      m_options(this, &cPlayOnlinePage::options),
      m_back(this, &cPlayOnlinePage::back) {
    bind("InstantAction", &m_instantAction);
    bind("FindSession", &m_findSession);
    bind("CreateSession", &m_createSession);
    bind("Options", &m_options);
    bind("Back", &m_back);
}

void cPlayOnlinePage::update(float seconds) {
    cOnlinePage::update(seconds);
    const int road = FrontEndRoad().road;
    if (road == kRoadPad || !IsCurrent(this) || m_roadTaken) return;
    m_roadTaken = true;
    // Every road but kRoadPad and kRoadHost goes through the search, the joining one included.
    if (road == kRoadHost)
        createSession();
    else
        findSession();
}

int cPlayOnlinePage::instantAction() {
    ShowOnlinePage(2);
    return 0;
}

int cPlayOnlinePage::findSession() {
    ShowOnlinePage(1);
    return 0;
}

int cPlayOnlinePage::createSession() {
    // Set before page 0 opens; the session list sets 2 before opening the same page.
    CreateSessionReturnCode = 0;
    ShowOnlinePage(0);
    return 0;
}

int cPlayOnlinePage::options() {
    ShowOnlinePage(5);
    return 0;
}

int cPlayOnlinePage::back() {
    ShowOnlinePage(11);
    return 0;
}

cMessagePage::cMessagePage() : cOnlinePage("Message.layout", nullptr, 1), m_ok(this, &cMessagePage::ok) {
    bind("Message", &m_message);
    bind("OK", &m_ok);
    BuildPageNow(this);
    g_messagePage = this;
}

cMessagePage::~cMessagePage() {
    // An older page destroyed late must not wipe the pointer to a newer one.
    if (g_messagePage == this) g_messagePage = nullptr;
}

cMessagePage* cMessagePage::get() { return g_messagePage; }

int cMessagePage::ok() {
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->remove(this);
    // Called last, with the page already off the layer; the callback stays set until setCallback
    // replaces it.
    if (m_callback) m_callback(m_argument);
    return 0;
}
