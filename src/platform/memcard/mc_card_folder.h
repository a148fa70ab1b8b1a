#pragma once
// The host side of one memory card: its folder CARDS/portP-slotS/, its state
// file CARDS/portP-slotS.card, card names, space and the hidden shadow files
// that writes go to until they are closed. Nothing here follows a symlink.

#include <cstdint>
#include <string>
#include <vector>

struct McCardState {
    int type = 2;  // 2: a PS2 memory card
    int formatted = 1;
    int clusters = 8000;
    std::uint32_t serial = 0;
};

// "CARDS/portP-slotS" and "CARDS/portP-slotS.card".
std::string McCardRoot(const std::string& cards, int port, int slot);
std::string McCardStatePath(const std::string& cards, int port, int slot);

// False (with a reason) when the file is there but unreadable or malformed;
// a missing file gives the defaults.
bool McCardReadState(const std::string& cards, int port, int slot, McCardState& state, std::string& error);
// Written to a temporary file, fsync'd and renamed over the state file.
bool McCardWriteState(const std::string& cards, int port, int slot, const McCardState& state);
// Makes the card's folder and state file; false when it cannot.
bool McCardCreate(const std::string& cards, int port, int slot, const McCardState& state, std::string& error);

// A card name: 1 to 31 bytes, no "..", '\', '/', control bytes, and not the
// shadow prefix.
bool McNameValid(const std::string& name);
// Splits a card path ("/A/B", or relative to `current`) into names; false
// for an invalid name or a path too long.
bool McSplitPath(const std::string& current, const char* path, std::vector<std::string>& names);
// "/A/B" of names.
std::string McJoinPath(const std::vector<std::string>& names, std::size_t count);

// Opens folder names[0..count) below the root with no symlink followed; -1
// when one is missing or not a folder.
int McOpenFolder(int rootFd, const std::vector<std::string>& names, std::size_t count);
// The hidden shadow of a name in its folder.
std::string McShadowName(const std::string& name);
bool McIsShadowName(const char* hostName);
// Removes every shadow left by a killed writer, in every folder of the card.
void McRemoveShadows(int rootFd);
// Removes everything inside the card's folder (symlinks as entries).
bool McEmptyFolder(int folderFd);
// Used clusters: each file's ceil(size / 1024) (a shadow counts in place of
// its name), and each folder below the root (entries + 2 + 1) / 2.
int McUsedClusters(int rootFd);
// fsync of a folder; true on success.
bool McSyncFolder(int folderFd);
