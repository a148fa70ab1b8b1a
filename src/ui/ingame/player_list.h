#pragma once
// The list of players on the vote and kick pages: one row a player, by
// name in byte order, the player's index as the row's value. A choice or
// a cancel on the list goes to the page that owns it.

#include <cstdint>

#include "ui/named_value_list.h"

class cPlayerList : public cNamedValueList {
public:
    class cListener {
    public:
        virtual void onPlayerChosen(int player, const std::string& name) = 0;

    protected:
        ~cListener() = default;
    };

    explicit cPlayerList(cListener* listener) : m_listener(listener) {}

    // The players of the mask (no name: an empty one), the first row selected.
    void fill(std::uint16_t players);
    // The selected row's player, -1 for none.
    int selectedPlayer() const;
    void onSelect(cListBoxWidget* listBox, const sUiEvent& event) override;

private:
    cListener* m_listener;
};
