/*
 * Runs the log-on page from card choice to a live network interface. Entering the page sets
 * m_reload, and the next update takes down an interface that is still up and reads the card
 * through cardChanged and loadList. The rows hold each configuration's index on the card, which
 * logon uses to load the properties again and connect in a blocking loop that draws its own
 * frames. Errors from the card and from the connection both go through showError to one sub-page.
 * m_chosenSlot and m_cardState have to be set before loadList runs, since it reads both.
 */
#include "ui/online/logon_page.h"

#include "core/host_log.h"
#include "core/loc_text.h"
#include "platform/kernel/clock_source.h"
#include "tnet/net_config_list.h"
#include "tnet/net_connection.h"
#include "tnet/net_time.h"
#include "ui/exit_flags.h"
#include "ui/list_box_widget.h"
#include "ui/online/front_end_road.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/online/two_option_prompt.h"
#include "ui/ui_front_end_services.h"
#include "ui/ui_page_manager.h"
#include "ui/ui_proxy_widget.h"

namespace {

constexpr char kModuleFolder[] = "\\TNETMODS\\";

// File scope: the front end's card poll clock, as the page's frames add to it.
float g_cardPollSeconds = 0.0f;

void SetModules() {
    if (const auto set = GetUiFrontEndServices().setModuleFolder) set(kModuleFolder);
}

// Without a hook the answer is 0, which differs from the -1 that loadList takes as a missing card,
// so the list is still read.
int SelectCard(int port) {
    const auto select = GetUiFrontEndServices().selectCard;
    return select ? select(port) : 0;
}

int CheckCard() {
    const auto check = GetUiFrontEndServices().checkCard;
    return check ? check() : 0;
}

// Only slot 1 gives the second device; other values, the initial -1 among them, give the first.
const char* Device(int slot) { return slot == 1 ? "mc1:" : "mc0:"; }

// One blocking pass draws a frame so the page stays animated.
void NestedFrame() {
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->nestedFrame(false);
    ClockSourceWaitVBlank();
}

}  // namespace

void cLogOnConfigList::onSelect(cListBoxWidget*, const sUiEvent&) { m_page->listSelected(); }
void cLogOnConfigList::onCancel(cListBoxWidget*, const sUiEvent&) { m_page->listCancelled(); }

cNetworkErrorPage::cNetworkErrorPage() : cOnlinePage("NetworkError.layout", nullptr, 0), m_back(this, &cNetworkErrorPage::back) {
    bind("Back", &m_back);
    bind("NetworkError", &m_text);
}

int cNetworkErrorPage::back() {
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->remove(this);
    return 0;
}

// The base receives the address of m_nodes before that member is constructed, so the names are
// added here in the body. Each name is tied to the address of a node pointer, and node() reads the
// widget back through it.
cSelectPlayerPage::cSelectPlayerPage()
    : cOnlinePage("SelectPlayer.layout", &m_nodes, 0),
      m_configs(this),
      m_cardListener(this, &cSelectPlayerPage::cardChanged),
      m_cards(0, &m_cardListener),
      m_back(this, &cSelectPlayerPage::back),
      m_logon(this, &cSelectPlayerPage::logon, &cSelectPlayerPage::logonEnabled),
      m_selectProfile(this, &cSelectPlayerPage::selectProfile, &cSelectPlayerPage::selectProfileEnabled),
      m_networkConfig(this, &cSelectPlayerPage::networkConfig),
      m_yes(this, &cSelectPlayerPage::confirmNetworkConfig),
      m_no(this, &cSelectPlayerPage::refuseNetworkConfig) {
    m_nodes.add("logon", "button", &m_logonNode);
    m_nodes.add("SelectPlayer", "listbox", &m_listNode);
    m_nodes.add("selectprofile", "button", &m_selectProfileNode);
    m_nodes.add("networkconfig", "button", &m_networkConfigNode);
    bind("Back", &m_back);
    bind("Logon", &m_logon);
    bind("SelectProfile", &m_selectProfile);
    bind("MemoryCard", &m_cards);
    bind("NetworkConfig", &m_networkConfig);
    bind("PlayerList", &m_configs);
    bind("LogonText", &m_logonText);
}

// Null for an unknown name, and also for a known one whose pointer is still null.
cWidget* cSelectPlayerPage::node(const char* name) const {
    const cUiWidgetMap::sSlot* slot = m_nodes.find(name);
    return slot ? *slot->slot : nullptr;
}

void cSelectPlayerPage::onBuilt() {
    // The keys count from 0 while the texts count from 1: key 1 is "Slot 2", port 1 and device
    // "mc1:".
    m_cards.add(0, LocText("Memory Card - Slot 1"));
    m_cards.add(1, LocText("Memory Card - Slot 2"));
    m_configs.setColumnAlignment(0, 0);
    BuildPageNow(&m_error);
}

void cSelectPlayerPage::onEnter() {
    m_connecting = false;
    m_logonText.setText(LocText("Login"));
    // The next update reads the card again even when the slot hasn't changed.
    m_reload = true;
    m_roadTaken = false;
    focus(m_logonNode);
}

void cSelectPlayerPage::focus(cWidget* widget) {
    if (widget) setFocus(widget);
}

bool cSelectPlayerPage::errorShown() const {
    const cUiProxyWidget* layer = GetUiProxyWidget();
    return layer && layer->contains(&m_error);
}

// The text is replaced even while the page is up, and the page is pushed only when the layer
// doesn't hold it. Two errors in a row therefore leave one page with the later text.
void cSelectPlayerPage::showError(const std::string& text, bool unlessShown) {
    m_error.text().setText(text);
    if (unlessShown && errorShown()) return;
    if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && !layer->contains(&m_error)) layer->push(&m_error);
}

// Answers the configuration's index on the card, not the row, or -1 with no list box or no
// selection. The two differ once loadList skips an entry: if entry 2 of 3 is skipped, rows 0 and 1
// hold the values 1 and 3.
int cSelectPlayerPage::selectedConfig() const {
    const cListBoxWidget* box = m_configs.listBox();
    const auto* item = box ? static_cast<const cNamedValueItem*>(box->selectedItem()) : nullptr;
    return item ? item->value() : -1;
}

// Also enabled while a reload is pending, before there are rows to select; logon itself returns
// early when nothing is selected.
int cSelectPlayerPage::logonEnabled() {
    return m_reload || (m_configs.listBox() && m_configs.listBox()->selectedIndex() != -1) ? 1 : 0;
}

int cSelectPlayerPage::selectProfileEnabled() { return m_configs.listBox() && m_configs.itemCount() > 0 ? 1 : 0; }

void cSelectPlayerPage::listSelected() { focus(m_logonNode); }

void cSelectPlayerPage::listCancelled() {
    // Undoes the moves made in the list by going back to the row that selectProfile remembered.
    if (cListBoxWidget* box = m_configs.listBox()) box->select(m_rememberedRow);
    focus(m_selectProfileNode);
}

int cSelectPlayerPage::selectProfile() {
    m_rememberedRow = m_configs.listBox() ? m_configs.listBox()->selectedIndex() : -1;
    focus(m_listNode);
    m_profileChosen = true;
    return 0;
}

int cSelectPlayerPage::back() {
    // After the list has been entered, the first Back only returns to the profile button and
    // clears the flag; the next one leaves the page.
    if (m_profileChosen) {
        focus(m_selectProfileNode);
        m_profileChosen = false;
        return 0;
    }
    HostLog("front end: leaving for the boot program\n");
    ExitToBootProgram = 1;
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->closePage();
    return 0;
}

int cSelectPlayerPage::networkConfig() {
    ShowTwoOptionPrompt(LocText("NETWORK_CONFIG_LAUNCH"), LocText("NETWORK_CONFIG_CONFIRM"), LocText("Yes"), &m_yes,
                        LocText("No"), &m_no, &m_no);
    return 0;
}

int cSelectPlayerPage::confirmNetworkConfig() {
    HostLog("front end: leaving for the network configuration\n");
    ExitToNetworkSetup = 1;
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->closePage();
    return 0;
}

int cSelectPlayerPage::refuseNetworkConfig() { return 0; }

// Does nothing for the slot already chosen unless m_reload is set, which is how update forces a
// fresh read of the same card.
int cSelectPlayerPage::cardChanged() {
    SetModules();
    if (!m_cards.hasCurrent()) return 0;
    const int key = m_cards.currentKey();
    if (key == m_chosenSlot && !m_reload) return 0;
    m_chosenSlot = key;
    m_cardState = SelectCard(key == 1 ? 1 : 0);
    loadList();
    return 0;
}

// The rows are cleared first, so a missing or unreadable card leaves an empty list rather than the
// previous card's entries.
void cSelectPlayerPage::loadList() {
    m_configs.clear();
    if (m_cardState == -1) {
        // The slot number is data for the text, never a format.
        showError(LocTextFormat1("LOGIN_NO_MEMCARD%s", m_chosenSlot == 1 ? "2" : "1"), false);
        HostLog("front end: no memory card in slot %d\n", m_chosenSlot == 1 ? 2 : 1);
        return;
    }
    cNetConfigList& list = GetNetConfigList();
    if (list.load(Device(m_chosenSlot)) == cNetConfigList::eLoaded) {
        // Entries count from 1 up to and including getCount. One with a negative connection type
        // is left out, and the others keep their own index as the row's value.
        for (int i = 1; i <= list.getCount(); ++i) {
            const ezNetCnfCombination* entry = list.getEntry(i);
            if (!entry || entry->connectionType < 0) continue;
            m_configs.add(entry->name, i);
        }
        HostLog("front end: %d network configurations on the card in slot %d\n", m_configs.itemCount(),
                m_chosenSlot == 1 ? 2 : 1);
    } else if (list.error() == cNetConfigList::eErrorMagic) {
        showError(LocText("YNC Magic Error"), true);
    } else if (list.error() == cNetConfigList::eErrorCorrupt) {
        showError(LocText("YNC Corrupt"), true);
    }
    // Selecting the first row lets the player log on without opening the list.
    if (cListBoxWidget* box = m_configs.listBox(); box && box->itemCount() > 0) box->select(0);
    list.close();
}

// Blocks until the connection is up or has failed, drawing frames meanwhile. loadList closed the
// list after filling the rows, so it's loaded again here to get the chosen entry's properties; if
// that fails, no connection is tried and the failure branch below runs.
int cSelectPlayerPage::logon() {
    // While this is set, update writes the animated connection status over the button's text.
    m_connecting = true;
    SetModules();
    const int chosen = selectedConfig();
    if (chosen < 0) {
        m_connecting = false;
        return 0;
    }
    if (m_cards.hasCurrent()) m_chosenSlot = m_cards.currentKey();
    cNetConfigList& list = GetNetConfigList();
    cNetConnection& connection = GetNetConnection();
    const ezNetCnfProperties* properties = list.load(Device(m_chosenSlot)) == cNetConfigList::eLoaded ? list.getEntryName(chosen) : nullptr;
    bool up = false;
    if (properties) {
        HostLog("front end: logging on with \"%s\"\n", properties->name);
        connection.connect(*properties);
        for (;;) {
            // The status is read before each poll, so an interface that is already up ends the
            // loop without another poll.
            const int status = connection.getStatus();
            if (status == cNetConnection::kStateUp) {
                up = true;
                break;
            }
            // A finished poll is an error (its limit too); a downed interface ends it as well.
            if (connection.finished() || status == cNetConnection::kStateDown) break;
            connection.pollConnect();
            NetSleepUs(40);
            NestedFrame();
        }
    }
    // The properties come from this list, so it stays open until the loop has finished with them.
    list.close();
    connection.restoreThreadPriority();
    if (!up) {
        // The result counts only once the connection has finished. Results 2, 3 and 4 have texts
        // of their own; anything else, such as 0 after a downed interface, shows the connection's
        // status text, which is copied before the disconnect below.
        const int error = connection.finished() ? connection.result() : 0;
        const std::string text = error == 2   ? LocText("NO_NETWORK_CARD")
                                 : error == 3 ? LocText("NO_NETWORK_CONNECTION")
                                 : error == 4 ? LocText("NETWORK_CONNECTION_TIMEOUT")
                                              : std::string(connection.statusText());
        HostLog("front end: the log-on failed (%d)\n", error);
        showError(text, false);
        connection.disconnect();
    } else if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) {
        HostLog("front end: logged on as %s\n", GetLocalIpAddress() ? GetLocalIpAddress() : "?");
        holder->showPage(cOnlinePageRegistry::getPage(9));
    }
    // Puts back the label that the connection status may have replaced, after success and failure
    // alike.
    m_logonText.setText(LocText("Login"));
    m_connecting = false;
    return 0;
}

void cSelectPlayerPage::update(float seconds) {
    if (m_reload) {
        cNetConnection& connection = GetNetConnection();
        if (connection.getStatus() == cNetConnection::kStateUp) {
            connection.stopInterface();
            // The wait ends when the interface is down, when the status is 0 or after
            // kLogOnStopWaitMs, so an interface that doesn't stop can't hold the page for ever.
            const std::uint32_t until = GetNetTimeMs() + kLogOnStopWaitMs;
            for (int s = connection.getStatus(); s != cNetConnection::kStateDown && s != 0 && GetNetTimeMs() < until;
                 s = connection.getStatus())
                ClockSourceWaitVBlank();
            connection.disconnect();
        }
        // Must run before m_reload is cleared, or an unchanged slot would return early and the
        // list would stay as it was.
        cardChanged();
        m_reload = false;
    }
    cOnlinePage::update(seconds);
    if (m_connecting)
        m_logonText.setText(AnimateDots(GetNetConnection().statusText(), seconds));
    // The sum is tested before this frame's time is added, so the card is checked in the frame
    // after it passes one second. The list is read again only when the state differs from the last
    // one seen.
    if (g_cardPollSeconds > 1.0f) {
        const int state = CheckCard();
        if (state != m_cardState) {
            m_cardState = state;
            loadList();
        }
        g_cardPollSeconds = 0.0f;
    }
    g_cardPollSeconds += seconds;
    // The host options' road logs on with the first configuration.
    if (FrontEndRoad().road != kRoadPad && !m_roadTaken && selectedConfig() >= 0) {
        // Set before the call, so a failed log-on isn't started again in the next frame; onEnter
        // allows another try.
        m_roadTaken = true;
        logon();
    }
}
