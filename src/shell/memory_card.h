#pragma once
// The memory card of a port and slot. (Placeholder until the HUD, front end and saves are built.)

struct MemoryCard {
    int m_port = 0;
    int m_slot = 0;
    bool m_started = false;
};

void MC_Start(MemoryCard* card, int port, int slot);
void MC_Stop(MemoryCard* card);
