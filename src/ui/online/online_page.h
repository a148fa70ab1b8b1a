#pragma once
// The base of every page of the online front end (and of several in-game
// pages): a named layout page built on demand before it is entered, that
// steps the front end's layout load queue, and, with the warning flag,
// takes part in the shared network warning shown while the link is down.

#include "ui/named_layout_page.h"
#include "ui/ui_text_source.h"

class cOnlinePage : public cNamedLayoutPage {
public:
    cOnlinePage(const char* layoutName, const cUiWidgetMap* widgetMap, int warningFlag);
    ~cOnlinePage() override;

    void update(float seconds) override;
    void onFocus() override;
    // After the holder built the page and before it is pushed.
    virtual void onEnter() {}
    // Before the holder takes it off the page layer.
    virtual void onLeave() {}

    int warningFlag() const { return m_warning; }

    // The shared warning page while a page with the flag lives.
    static cOnlinePage* warningPage();
    static int warningPageUsers();

private:
    int m_warning;
};

// The shared network warning: "Acknowledge" leaves the bottom page and
// shows the log-on page.
class cNetworkWarningPage : public cOnlinePage {
public:
    cNetworkWarningPage();
    void update(float seconds) override;

private:
    int acknowledge();

    cUiCallback1<cNetworkWarningPage> m_acknowledge;
    cUiTextSource m_countdown;
};

// The network is usable: no network game, or its link is up.
bool NetworkUsable();
