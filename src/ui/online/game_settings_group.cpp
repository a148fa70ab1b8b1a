/*
 * Keeps a page's session options in step with the game type and moves them to and from the shared
 * net settings. Loading fills the option sources, the listeners decide which of them may change,
 * and storing writes the choices back. gameTypeChanged() adjusts the time limit first and then
 * calls the page's hook, so presets set there have the last word. The advanced values have a
 * separate save and restore pair, so they can be undone alone.
 */
#include "ui/online/game_settings_group.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/loc_text.h"
#include "multiplayer/net_flow_messages.h"
#include "ui/online/net_settings.h"
#include "ui/online/option_sets.h"
#include "ui/widget.h"

namespace {

int ToSwitch(int key) { return key ? 1 : 0; }

}  // namespace

std::int32_t WholeSecondsOf(float seconds) {
    // NaN would pass through the clamp, and converting it to an integer is undefined, so values
    // that are not finite are turned away first.
    if (!std::isfinite(seconds)) return 0;
    return static_cast<std::int32_t>(std::clamp(seconds, 0.0f, kNetTimeMaxSeconds));
}

int& cGameSettingsGroup::RemovedNoLimit() {
    // File scope: one word for every settings group, as the rule keeps it.
    static int removed = 0;
    return removed;
}

// The options are declared before the listeners and so are built first; they receive only the
// address of a listener and must not call it from their constructors. The second function of a
// listener answers whether the choice may change, from the current game type or a flag.
cGameSettingsGroup::cGameSettingsGroup(int levelMayChange, cUiWidgetMap& nodes)
    : level(0, &m_levelListener),
      maxPlayers(0, &m_maxPlayersListener),
      timeLimit(0, nullptr),
      scoreLimit(0, 0, 100, 5, 10, 0, 1, &m_scoreListener),
      respawnTime(0, 0, 120, 5, 10, 0, LocText("None"), "", LocText(" seconds"), nullptr),
      mapRotation(nullptr),
      friendlyFire(0, 0, &m_friendlyFireListener),
      swapSides(0, 0, &m_swapSidesListener),
      teamBalancing(0, 0, &m_teamBalancingListener),
      m_levelListener(this, &cGameSettingsGroup::nothing, &cGameSettingsGroup::levelMayChange),
      m_gameTypeListener(this, &cGameSettingsGroup::gameTypeChanged, nullptr),
      m_maxPlayersListener(this, &cGameSettingsGroup::nothing, &cGameSettingsGroup::maxPlayersMayChange),
      m_scoreListener(this, &cGameSettingsGroup::nothing, &cGameSettingsGroup::notSearchAndDestroy),
      m_friendlyFireListener(this, &cGameSettingsGroup::nothing, &cGameSettingsGroup::notDeathmatch),
      m_swapSidesListener(this, &cGameSettingsGroup::nothing, &cGameSettingsGroup::teamSidesMatter),
      m_teamBalancingListener(this, &cGameSettingsGroup::nothing, &cGameSettingsGroup::notDeathmatch),
      m_gameType(0, &m_gameTypeListener),
      m_levelMayChange(levelMayChange) {
    AddTimeLimitOptions(timeLimit);
    nodes.add("name", "editbox", &m_nameNode);
    nodes.add("nametext", "text", &m_nameTextNode);
}

int cGameSettingsGroup::gameTypeChanged() {
    int& removed = RemovedNoLimit();
    if (gameType() == 8) {
        // With "No limit" chosen, entering type 8 selects 5 minutes and remembers it, and leaving
        // selects 0 again. With 10 minutes chosen the flag is not set, so leaving only puts the
        // entry back in the list.
        if (timeLimit.hasCurrent() && timeLimit.currentKey() == 0) {
            timeLimit.select(5);
            removed = 1;
        }
        // Erased after the selection has moved to 5, so the current entry is not the one taken
        // out.
        timeLimit.erase(0);
    } else if (!timeLimit.contains(0)) {
        timeLimit.add(0, LocText("No limit"));
        if (removed) {
            timeLimit.select(0);
            removed = 0;
        }
    }
    onGameTypeChanged();
    return 0;
}

void cGameSettingsGroup::loadFromSettings() {
    const sNetSessionSettings& s = GetNetSettings();
    // The list must be filled before an index can be selected in it.
    level.fill();
    level.selectIndex(s.mapIndex);
    name.setText(GetSessionName());
    m_gameType.select(s.gameType);
    maxPlayers.select(GetMaxPlayersChoice());
    // The settings hold seconds and the list is keyed by minutes, rounded down: 330 seconds
    // selects 5.
    timeLimit.select(static_cast<unsigned>(WholeSecondsOf(s.timeLimit) / 60));
    // A score limit above 100 loads as 0, not as 100.
    scoreLimit.setValueClamped(s.scoreLimit <= 100 ? s.scoreLimit : 0);
    respawnTime.setValueClamped(WholeSecondsOf(s.respawnTime));
    mapRotation.select(s.mapRotation);
    swapSides.select(ToSwitch(s.swapSides));
    teamBalancing.select(ToSwitch(s.teamBalancing));
    friendlyFire.select(ToSwitch(s.friendlyFire));
}

void cGameSettingsGroup::storeToSettings() {
    sNetSessionSettings& s = GetNetSettings();
    int map = -1;
    if (level.hasCurrent()) {
        // The level is looked up by name in the map table, so the list's own order does not
        // matter. The first match ends the loop, and with no match the index stays -1.
        for (int i = 0; i < GetMapCount() && map < 0; ++i)
            if (cNetListEntry::equalByName(*GetMapEntry(i), *level.currentKey())) map = i;
    }
    SetSettingsMapIndex(map);
    SetSessionName(name.text().c_str());
    // An option without a current entry leaves its setting as it was.
    if (m_gameType.hasCurrent()) s.gameType = m_gameType.currentKey();
    if (maxPlayers.hasCurrent()) SetMaxPlayersChoice(maxPlayers.currentKey());
    if (timeLimit.hasCurrent()) s.timeLimit = static_cast<float>(timeLimit.currentKey()) * 60.0f;
    s.scoreLimit = scoreLimit.value();
    if (mapRotation.hasCurrent()) s.mapRotation = mapRotation.currentKey();
    if (swapSides.hasCurrent()) s.swapSides = swapSides.currentKey();
    if (teamBalancing.hasCurrent()) s.teamBalancing = teamBalancing.currentKey();
    if (friendlyFire.hasCurrent()) s.friendlyFire = friendlyFire.currentKey();
    s.respawnTime = static_cast<float>(respawnTime.value());
}

// Takes a snapshot of the four advanced values, with 0 for a switch that has no selection.
// restoreAdvanced() puts back the latest snapshot, so a save has to come before the changes it is
// to undo.
void cGameSettingsGroup::saveAdvanced() {
    m_savedSwapSides = swapSides.hasCurrent() ? swapSides.currentKey() : 0;
    m_savedTeamBalancing = teamBalancing.hasCurrent() ? teamBalancing.currentKey() : 0;
    m_savedFriendlyFire = friendlyFire.hasCurrent() ? friendlyFire.currentKey() : 0;
    m_savedRespawn = respawnTime.value();
}

void cGameSettingsGroup::restoreAdvanced() {
    swapSides.select(m_savedSwapSides);
    teamBalancing.select(m_savedTeamBalancing);
    friendlyFire.select(m_savedFriendlyFire);
    respawnTime.setValue(m_savedRespawn);
}

void cGameSettingsGroup::updateNameLabel() {
    auto* label = dynamic_cast<cUiTextTarget*>(m_nameTextNode);
    // The cast of a null node gives null too, so a page without the name text is passed over.
    if (!label) return;
    label->setState(m_nameNode && cWidget::isFocused(m_nameNode) ? kUiStateHighlight : kUiStateNormal);
}
