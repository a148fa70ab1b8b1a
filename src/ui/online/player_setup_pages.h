#pragma once
// The player setup page, where the player sets the name others see, the
// play-online hub that leads to quick play, search, hosting and options,
// and the one-button message page.

#include <string>

#include "ui/online/online_page.h"
#include "ui/ui_text_source.h"
#include "ui/ui_widget_map.h"

class cPlayerSetupPage : public cOnlinePage {
public:
    // The profile keeps this many characters of a name, whatever a box allows.
    static constexpr std::size_t kNameChars = 16;

    cPlayerSetupPage();

    void onEnter() override;
    void update(float seconds) override;

    int back();
    int yes();
    int no();
    int playOnline();
    int playOnlineEnabled();

    cUiTextSource& playerName() { return m_playerName; }
    cWidget* nameBox() const { return m_nameBox; }

private:
    cUiWidgetMap m_nodes;
    cWidget* m_nameBox = nullptr;
    cWidget* m_nameHeader = nullptr;
    cUiTextSource m_playerName;
    cUiCallback1<cPlayerSetupPage> m_back;
    cUiCallback1<cPlayerSetupPage> m_yes;
    cUiCallback1<cPlayerSetupPage> m_no;
    cUiCallback<cPlayerSetupPage> m_playOnline;
    bool m_roadTaken = false;
};

class cPlayOnlinePage : public cOnlinePage {
public:
    cPlayOnlinePage();

    void onEnter() override { m_roadTaken = false; }
    void update(float seconds) override;

    int instantAction();
    int findSession();
    int createSession();
    int options();
    int back();

private:
    cUiCallback1<cPlayOnlinePage> m_instantAction;
    cUiCallback1<cPlayOnlinePage> m_findSession;
    cUiCallback1<cPlayOnlinePage> m_createSession;
    cUiCallback1<cPlayOnlinePage> m_options;
    cUiCallback1<cPlayOnlinePage> m_back;
    bool m_roadTaken = false;
};

class cMessagePage : public cOnlinePage {
public:
    using Callback = void (*)(int);

    cMessagePage();
    ~cMessagePage() override;

    int ok();
    void setCallback(Callback callback, int argument) {
        m_callback = callback;
        m_argument = argument;
    }
    cUiTextSource& message() { return m_message; }
    // The message page while one exists.
    static cMessagePage* get();

private:
    cUiTextSource m_message;
    cUiCallback1<cMessagePage> m_ok;
    Callback m_callback = nullptr;
    int m_argument = 0;
};

// A name as the profile keeps it: its first 16 characters.
std::string ProfileNameOf(const std::string& name);
