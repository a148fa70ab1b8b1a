#pragma once
// What the cardtool command does to a folder of memory cards: make a new
// formatted card, and list a card's files and profile slots.

#include <string>

// A formatted PS2 card of `clusters` clusters (8000 by default) in
// CARDS/portP-slotS/ with its state file; false (with a reason) when the
// card is already there or cannot be made.
bool CardToolNew(const std::string& cards, int port, int slot, int clusters, std::string& error);
// Every entry of the card (folders first level and below), then for each
// of the four profile slots its tag, checksum check and name; false (with
// a reason) when there is no card.
bool CardToolList(const std::string& cards, int port, int slot, std::string& out, std::string& error);
