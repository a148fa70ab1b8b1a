#pragma once
// The network configuration library stand-in: the configurations a
// console keeps on its memory card, from a file of ours, NETCNF.TXT on the
// card in slot 0 of the port (<card>/port0-slot0/ for "mc0:"; formats.md, "Network
// configurations"). A file that does not start with its magic line gives
// the magic error; one with a line that does not read, the corrupt one.

#include <cstddef>
#include <cstdint>

constexpr int kEzNetCnfMaxCombinations = 10;
constexpr int kEzNetCnfNameBytes = 32;
constexpr int kEzNetCnfTypeCombination = 3;
constexpr int kEzNetCnfErrorMagic = -15;
constexpr int kEzNetCnfErrorCorrupt = -14;
constexpr int kEzNetCnfErrorNoDevice = -1;
constexpr std::size_t kEzNetCnfMaxFileBytes = 4096;

struct ezNetCnfCombination {
    char name[kEzNetCnfNameBytes] = {};
    std::int32_t connectionType = 0;  // 3 the adapter, 2 a modem, 1 other, -1 marked invalid
    std::uint8_t address[4] = {};
};

struct ezNetCnfCombinationList {
    std::int32_t count = 0;
    ezNetCnfCombination list[kEzNetCnfMaxCombinations];
};

struct ezNetCnfProperties {
    char name[kEzNetCnfNameBytes] = {};
    std::int32_t connectionType = 0;
    std::uint8_t address[4] = {};
};

// The folder that stands for the memory cards (--card).
void ezNetCnfSetCardFolder(const char* folder);
int ezNetCnfInit();
void ezNetCnfExit();
bool ezNetCnfIsRunning();
// The number of combinations, 0 for a card without the file, negative errors.
int ezNetCnfGetCount(const char* device, int type);
int ezNetCnfGetCombinationList(const char* device, int type, ezNetCnfCombinationList* list);
// Number from 1; null outside 1..count.
ezNetCnfCombination* ezNetCnfGetCombination(ezNetCnfCombinationList* list, int number);
int ezNetCnfGetProperties(const char* device, const char* name, ezNetCnfProperties* out);

// The file's text: the count of combinations read, or a negative error.
int ParseNetConfigText(const char* text, std::size_t length, ezNetCnfCombinationList& out);
