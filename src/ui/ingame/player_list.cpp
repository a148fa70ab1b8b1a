/*
 * Turns a 16-bit player mask into named rows and reports the chosen row's player to the listener.
 * Rows are sorted by name, so a row's position says nothing about the player's index, which
 * travels as the row's value.
 */
#include "ui/ingame/player_list.h"

#include "ui/list_box_widget.h"
#include "ui/online/net_settings.h"

void cPlayerList::fill(std::uint16_t players) {
    clear();
    // Bit j stands for player j: mask 5 lists players 0 and 2.
    for (int j = 0; j < 16; ++j) {
        if ((players >> j & 1) == 0) continue;
        const char* name = GetPlayerNameByIndex(j);
        add(name ? name : "", j);
    }
    if (cListBoxWidget* box = listBox(); box && box->itemCount() > 0) box->select(0);
}

int cPlayerList::selectedPlayer() const {
    const cListBoxWidget* box = listBox();
    const auto* row = box ? static_cast<const cNamedValueItem*>(box->selectedItem()) : nullptr;
    return row ? row->value() : -1;
}

void cPlayerList::onSelect(cListBoxWidget*, const sUiEvent&) {
    const cListBoxWidget* box = listBox();
    const auto* row = box ? static_cast<const cNamedValueItem*>(box->selectedItem()) : nullptr;
    if (row && m_listener) m_listener->onPlayerChosen(row->value(), row->text());
}
