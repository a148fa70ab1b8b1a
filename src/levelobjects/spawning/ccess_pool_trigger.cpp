/*
 * Reads the spawn slots' settings out of a level packet and hands them out by bank and slot. The
 * base class takes its share of the packet first, then ReadAttribute files each word into one of
 * four tables. The accessors check bank and slot before they index, so a bad pair reads as zero
 * and a write to it is dropped.
 */
#include "levelobjects/spawning/ccess_pool_trigger.h"

#include "framework/attribute_packet.h"

#include <cmath>
#include <cstring>

void CCESSPoolTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        const std::uint32_t word = it.ReadU32();
        float f = 0.0f;
        // The same four bytes are kept as integer and as float, since only the id tells which
        // reading applies.
        std::memcpy(&f, &word, 4);
        ReadAttribute(it.Id(), static_cast<std::int32_t>(word), f);
    }
}

void CCESSPoolTrigger::ReadAttribute(std::uint32_t id, std::int32_t value, float fvalue) {
    // Slots 0-3 take four attributes each in turn; slot 4 has one per kind,
    // for bank 0 only (bank 1's slot 4 is cleared).
    if (id <= 7) {
        // The low bit picks the bank and the rest the slot: id 5 sets bank 1, slot 2.
        m_maxLive[id & 1][id / 2] = value;
    } else if (id >= 9 && id <= 24) {
        // Id 18 gives (18 - 9) / 4 = slot 2 and remainder 1, the delay of bank 1; a value of 2.0
        // is stored as 120 frames.
        const int slot = static_cast<int>(id - 9) / 4;
        switch ((id - 9) % 4) {
        case 0: m_delay[0][slot] = fvalue * 60.0f; break;
        case 1: m_delay[1][slot] = fvalue * 60.0f; break;
        case 2: m_spawnCount[0][slot] = value; break;
        default: m_spawnCount[1][slot] = value; break;
        }
    } else if (id == 8) {
        m_maxLive[0][4] = value;
        m_maxLive[1][4] = 0;
    } else if (id == 25) {
        m_delay[0][4] = fvalue * 60.0f;
        m_delay[1][4] = 0.0f;
    } else if (id == 26) {
        m_randomDelay[0][4] = value;
        m_randomDelay[1][4] = 0;
    } else if (id == 27) {
        m_spawnCount[0][4] = value;
        m_spawnCount[1][4] = 0;
    }
}

std::int32_t CCESSPoolTrigger::MaxLive(int bank, int slot) const { return Valid(bank, slot) ? m_maxLive[bank][slot] : 0; }

float CCESSPoolTrigger::Delay(int bank, int slot) const {
    if (!Valid(bank, slot)) return 0.0f;
    const float d = m_delay[bank][slot];
    return d > 0.0f ? d : 0.0f;  // NaN and negative waits count as none
}

std::int32_t CCESSPoolTrigger::RandomDelay(int bank, int slot) const {
    return Valid(bank, slot) ? m_randomDelay[bank][slot] : 0;
}

std::int32_t CCESSPoolTrigger::SpawnCount(int bank, int slot) const {
    return Valid(bank, slot) ? m_spawnCount[bank][slot] : 0;
}

void CCESSPoolTrigger::SetMaxLive(int bank, int slot, std::int32_t value) {
    if (Valid(bank, slot)) m_maxLive[bank][slot] = value;
}
