/*
 * Asks LocText for a tag once and keeps the answer, so a pointer from Find stays good until the
 * next Load or Free empties the map.
 */
#include "shell/menu_text_bank.h"

#include "core/loc_text.h"

LocMenuTextBank& DefaultMenuTextBank() {
    static LocMenuTextBank bank;
    return bank;
}

bool LocMenuTextBank::Load(void*) {
    m_texts.clear();
    m_loaded = true;
    return true;
}

void LocMenuTextBank::Free() {
    m_texts.clear();
    m_loaded = false;
}

const char* LocMenuTextBank::Find(const char* tag) {
    if (!m_loaded || !tag) return nullptr;
    auto it = m_texts.find(tag);
    if (it == m_texts.end()) it = m_texts.emplace(tag, LocText(tag)).first;
    return it->second.c_str();
}
