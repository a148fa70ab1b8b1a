/*
 * Holds an editable copy of the profile options: load fills the widgets from the net settings,
 * save writes their values back, and bindWidgets ties them to a page's layout names. The options
 * page owns one such group; Accept saves it, Back leaves without saving, and both go to page 6.
 * Edits thus stay in the widgets until save runs.
 */
#include "ui/online/options_group.h"

#include "core/loc_text.h"
#include "core/settings_record.h"
#include "ui/online/agreement_pages.h"
#include "ui/online/net_settings.h"
#include "ui/online/option_sets.h"

namespace {

constexpr int kControlSchemes = 5;

// Without a current entry the key is 0, which save then writes as a real choice: Mono, Normal or
// the first control set, depending on the list.
template <typename List>
int KeyOf(const List& list) {
    return list.hasCurrent() ? list.currentKey() : 0;
}

}  // namespace

cOptionsGroup::cOptionsGroup(cUiHandler* soundListener, cUiHandler* volumeListener, cUiHandler* sensitivityListener)
    : volume(50, 0, 100, 5, 10, 1, "", "", "%", volumeListener),
      sensitivity(50, 0, 100, 5, 10, 1, "", "", "%", sensitivityListener),
      sound(0, soundListener),
      turn(0, nullptr),
      yAxis(0, nullptr),
      controls(0, nullptr),
      vibration(0, nullptr) {
    AddSpeakerModeOptions(sound);
    turn.add(0, LocText("Normal"));
    turn.add(1, LocText("Slow"));
    turn.add(2, LocText("Fast"));
    yAxis.add(0, LocText("Off"));
    yAxis.add(1, LocText("On"));
    // The position in this array is the control set number that load and save exchange with the
    // profile, so a new order would change what a stored number means.
    const char* schemes[kControlSchemes] = {"CTRL_STANDARD", "CTRL_LEFTY", "CTRL_HYBRID", "CTRL_SOLDIER",
                                            "CTRL_COMMANDO"};
    for (int i = 0; i < kControlSchemes; ++i) controls.add(i, LocText(schemes[i]));
    // Here 0 means On, the reverse of the yAxis list above, where 0 is Off.
    vibration.add(0, LocText("On"));
    vibration.add(1, LocText("Off"));
}

void cOptionsGroup::load() {
    // Volume pairs with level B and sensitivity with level A; save must keep the same pairing.
    volume.setValueClamped(GetVoiceLevelB());
    sensitivity.setValueClamped(GetVoiceLevelA());
    sound.select(GetSpeakerModeOption());
    turn.select(GetTurnSpeedOption());
    yAxis.select(GetInvertOption());
    // A control set outside 0..4 reads as the first.
    const int scheme = GetControlSchemeOption();
    controls.select(scheme >= 0 && scheme < kControlSchemes ? scheme : 0);
    vibration.select(GetVibrationOption());
}

// The table is filled once, at the first call, and handed out by reference, so an entry replaced
// by a caller is used by later saves.
sOptionWriters& OptionWriters() {
    static sOptionWriters writers = [] {
        sOptionWriters w;
        w.levelB = SetVoiceLevelB;
        w.levelA = SetVoiceLevelA;
        w.speakerMode = SetSpeakerModeOption;
        w.invert = SetInvertOption;
        w.turnSpeed = SetTurnSpeedOption;
        w.controlScheme = SetControlSchemeOption;
        w.vibration = SetVibrationOption;
        return w;
    }();
    return writers;
}

void cOptionsGroup::save() {
    const sOptionWriters& w = OptionWriters();
    w.levelB(volume.value());
    w.levelA(sensitivity.value());
    w.speakerMode(KeyOf(sound));
    w.invert(KeyOf(yAxis));
    w.turnSpeed(KeyOf(turn));
    w.controlScheme(KeyOf(controls));
    w.vibration(KeyOf(vibration));
}

cOptionsPage::cOptionsPage()
    : cOnlinePage("Options.layout", nullptr, 1),
      m_group(nullptr, nullptr, nullptr),
      m_back(this, &cOptionsPage::back),
      m_accept(this, &cOptionsPage::accept) {
    m_group.bindWidgets(this);
    bind("Back", &m_back);
    bind("Accept", &m_accept);
}

int cOptionsPage::back() {
    ShowOnlinePage(6);
    return 0;
}

int cOptionsPage::accept() {
    m_group.save();
    ShowOnlinePage(6);
    return 0;
}

void cOptionsGroup::bindWidgets(cNamedLayoutPage* page) {
    page->bind("Volume", &volume);
    page->bind("Sensitivity", &sensitivity);
    page->bind("Sound", &sound);
    page->bind("Turn", &turn);
    page->bind("YAxis", &yAxis);
    page->bind("Controls", &controls);
    page->bind("vibration", &vibration);
}
