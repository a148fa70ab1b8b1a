#pragma once
// What the cardtool command does to a folder of memory cards: make a new
// formatted card, and list a card's files and profile slots.

#include <string>
#include <vector>

// A formatted PS2 card of `clusters` clusters (8000 by default) in
// CARDS/portP-slotS/ with its state file; false (with a reason) when the
// card is already there or cannot be made.
bool CardToolNew(const std::string& cards, int port, int slot, int clusters, std::string& error);
// Every entry of the card (folders first level and below), then for each
// of the four profile slots its tag, checksum check and name; false (with
// a reason) when there is no card.
bool CardToolList(const std::string& cards, int port, int slot, std::string& out, std::string& error);

// How `cardtool netcnf` damages the file it writes, for the log-on page's
// error cases.
struct CardToolNetConfigOptions {
    bool badMagic = false;  // a first line other than the magic
    bool truncate = false;  // cut inside the last configuration's line
    int invalid = 0;        // configuration N (from 1) marked invalid; 0 none
};

// The network configurations NAME;3;127.0.0.1 (one per name, in order) as
// NETCNF.TXT on the card CARDS/portP-slot0, which `cardtool new` made; false
// (with a reason) with no card there, a name that does not fit, more than
// ten names or an --invalid outside them. The file is replaced whole.
bool CardToolNetConfig(const std::string& cards, int port, const std::vector<std::string>& names,
                       const CardToolNetConfigOptions& options, std::string& error);
