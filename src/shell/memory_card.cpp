#include "shell/memory_card.h"

void MC_Start(MemoryCard* card, int port, int slot) {
    card->m_port = port;
    card->m_slot = slot;
    card->m_started = true;
}

void MC_Stop(MemoryCard* card) { card->m_started = false; }
