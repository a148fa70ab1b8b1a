#pragma once
// The player's control, sound and headset options as one block of option
// sources, read from the profile and the headset when a page opens and
// written back on Accept; and the options page of the front end.

#include "ui/named_layout_page.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page.h"
#include "ui/ui_option_list.h"
#include "ui/ui_range_source.h"

// The seven writes of Accept, made in this order: the headset's speaker
// (B) and microphone (A) levels, the speaker mode, invert, turn speed,
// control set and vibration. A table, so that a test can watch the order.
struct sOptionWriters {
    void (*levelB)(int) = nullptr;
    void (*levelA)(int) = nullptr;
    void (*speakerMode)(int) = nullptr;
    void (*invert)(int) = nullptr;
    void (*turnSpeed)(int) = nullptr;
    void (*controlScheme)(int) = nullptr;
    void (*vibration)(int) = nullptr;
};
sOptionWriters& OptionWriters();

class cOptionsGroup {
public:
    cOptionsGroup(cUiHandler* soundListener, cUiHandler* volumeListener, cUiHandler* sensitivityListener);
    cOptionsGroup(const cOptionsGroup&) = delete;
    cOptionsGroup& operator=(const cOptionsGroup&) = delete;

    // Values from outside are held to the sources' ranges.
    void load();
    void save();
    // Binds the sources to the widgets of the options' layouts.
    void bindWidgets(cNamedLayoutPage* page);

    cUiRangeSource volume;
    cUiRangeSource sensitivity;
    cUiOptionList<int> sound;
    cUiOptionList<int> turn;
    cUiOptionList<int> yAxis;
    cUiOptionList<int> controls;
    cUiOptionList<int> vibration;
};

class cOptionsPage : public cOnlinePage {
public:
    cOptionsPage();

    void onEnter() override { m_group.load(); }
    int back();
    int accept();
    cOptionsGroup& group() { return m_group; }

private:
    cOptionsGroup m_group;
    cUiCallback1<cOptionsPage> m_back;
    cUiCallback1<cOptionsPage> m_accept;
};
