/*
 * Watches two conditions, the player standing inside and the script's enable switch, and shows the
 * level's text at the moment the second of them comes true. The level data supplies the
 * destination number, which EndLevel hands to the installed service; without a service EndLevel
 * does nothing.
 */
#include "levelobjects/mission/end_level_trigger.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "levelobjects/level/level_shell.h"

namespace {
// File scope: the program installs its end of a level once.
EndLevelServices g_services;
}  // namespace

EndLevelServices& GetEndLevelServices() { return g_services; }

void EndLevelTrigger::EndLevel() {
    if (g_services.endLevelAtTrigger) g_services.endLevelAtTrigger(m_value);
}

void EndLevelTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // A payload shorter than four bytes leaves m_value as it was.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() == 0 && it.PayloadSize() >= 4) m_value = static_cast<std::int32_t>(it.ReadU32());
}

void EndLevelTrigger::OnClassEnter(GameEntity*) {
    m_playerInside = 1;
    if (m_enabled) ShowText();
}

void EndLevelTrigger::OnClassLeave(GameEntity*) { m_playerInside = 0; }

void EndLevelTrigger::Enable(int value) {
    // Needs the old m_enabled, so it runs before the store below: a second Enable(1) with the
    // player inside shows nothing more.
    if (value != 0 && m_enabled == 0 && m_playerInside == 1) ShowText();
    m_enabled = static_cast<std::int16_t>(value);
}

void EndLevelTrigger::ShowText() {
    const GodID id = GetLevelShell().Display().textIds[kEndLevelText];
    GodAsset* asset = id.IsNone() ? nullptr : GodAssetFind(id);
    // The type test guards the cast below.
    if (!asset || asset->GetType() != GodText::kType) {
        HostLog("end-of-level trigger: the level has no end-of-level text\n");
        return;
    }
    const char* line = static_cast<GodText*>(asset)->GetText(nullptr, 0, 0);
    HostLog("end-of-level trigger: \"%s\"\n", line);
    GetLevelShell().AddMessage(line, 1, 0);
}
