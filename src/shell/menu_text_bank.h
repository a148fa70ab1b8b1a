#pragma once
// The memory-card texts the menus show until the text maps of the card
// screens give their own bank: each "$MC" tag is looked up in the loaded
// localised text tables (the tag itself when no table has it).

#include "shell/menus.h"

#include <map>
#include <string>

class LocMenuTextBank final : public MenuTextBank {
public:
    bool Load(void* buffer) override;
    void Free() override;
    const char* Find(const char* tag) override;
    bool loaded() const { return m_loaded; }

private:
    bool m_loaded = false;
    std::map<std::string, std::string> m_texts;
};

LocMenuTextBank& DefaultMenuTextBank();
