#pragma once
// Page 12 of the online front end, its first after boot: the player picks a
// memory-card slot, the page lists that card's network configurations, and
// Logon brings the interface up with the chosen one; failures show on the
// "NetworkError.layout" sub-page. Back leaves for the boot program, the
// network-configuration prompt's Yes for the configuration program.

#include "ui/named_value_list.h"
#include "ui/online/online_page.h"
#include "ui/ui_option_list.h"
#include "ui/ui_text_source.h"
#include "ui/ui_widget_map.h"

class cSelectPlayerPage;

// The configuration list, answering the list's select and cancel.
class cLogOnConfigList : public cNamedValueList {
public:
    explicit cLogOnConfigList(cSelectPlayerPage* page) : m_page(page) {}
    void onSelect(cListBoxWidget* listBox, const sUiEvent& event) override;
    void onCancel(cListBoxWidget* listBox, const sUiEvent& event) override;

private:
    cSelectPlayerPage* m_page;
};

// The error sub-page: its Back takes it off the page layer.
class cNetworkErrorPage : public cOnlinePage {
public:
    cNetworkErrorPage();
    cUiTextSource& text() { return m_text; }

private:
    int back();

    cUiCallback1<cNetworkErrorPage> m_back;
    cUiTextSource m_text;
};

class cSelectPlayerPage : public cOnlinePage {
public:
    cSelectPlayerPage();

    void onBuilt() override;
    void onEnter() override;
    void update(float seconds) override;

    int back();
    int logon();
    int selectProfile();
    int networkConfig();
    int cardChanged();
    void listSelected();
    void listCancelled();

    cLogOnConfigList& configList() { return m_configs; }
    cUiOptionList<int>& cardList() { return m_cards; }
    cNetworkErrorPage& errorPage() { return m_error; }
    const cUiTextSource& logonText() const { return m_logonText; }
    bool errorShown() const;
    int chosenSlot() const { return m_chosenSlot; }
    bool profileChosen() const { return m_profileChosen; }
    cWidget* focusedNode() const { return getFocused(); }
    cWidget* node(const char* name) const;

private:
    int logonEnabled();
    int selectProfileEnabled();
    int confirmNetworkConfig();
    int refuseNetworkConfig();
    void loadList();
    void showError(const std::string& text, bool unlessShown);
    void focus(cWidget* widget);
    int selectedConfig() const;

    cLogOnConfigList m_configs;
    cUiCallback1<cSelectPlayerPage> m_cardListener;
    cUiOptionList<int> m_cards;
    cUiTextSource m_logonText;
    cNetworkErrorPage m_error;
    cUiWidgetMap m_nodes;
    cWidget* m_logonNode = nullptr;
    cWidget* m_listNode = nullptr;
    cWidget* m_selectProfileNode = nullptr;
    cWidget* m_networkConfigNode = nullptr;
    cUiCallback1<cSelectPlayerPage> m_back;
    cUiCallback<cSelectPlayerPage> m_logon;
    cUiCallback<cSelectPlayerPage> m_selectProfile;
    cUiCallback1<cSelectPlayerPage> m_networkConfig;
    cUiCallback1<cSelectPlayerPage> m_yes;
    cUiCallback1<cSelectPlayerPage> m_no;
    int m_rememberedRow = -1;
    bool m_connecting = false;
    bool m_reload = true;
    bool m_profileChosen = false;
    int m_chosenSlot = -1;
    int m_cardState = -2;
    bool m_roadTaken = false;
};

// How long the reload waits for an interface that is going down.
constexpr std::uint32_t kLogOnStopWaitMs = 5000;
