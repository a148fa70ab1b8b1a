#pragma once
// The network configurations kept on a memory card, for the online pages
// to list: loads the modules the configuration library needs, then reads
// the card's combinations.

#include "platform/netstack/ez_net_cnf.h"

#include <cstdint>

class cNetConfigList {
public:
    enum eLoadState { eNotLoaded = 0, eFailed = 1, eLoaded = 2 };
    enum eError { eErrorNone = 0, eErrorGeneral = 1, eErrorMagic = 2, eErrorCorrupt = 3 };
    // The two texts of the configuration library's module argument block.
    static constexpr char kIconArgs[] = "icon=cdrom0:\\ZAZARE\\SYS_NET.ICO\0iconsys=cdrom0:\\ZAZARE\\ICON.SYS";
    static constexpr int kArgBlockBytes = 64;

    int load(const char* device);
    int getCount() const { return m_count; }
    // Number from 1; null outside 1..count.
    ezNetCnfCombination* getEntry(int number);
    // The properties record, filled for that combination when loaded (and
    // for a number in range).
    ezNetCnfProperties* getEntryName(int number);
    void close();

    int state() const { return m_state; }
    int error() const { return m_error; }
    ezNetCnfProperties& properties() { return m_properties; }

private:
    std::int32_t m_count = 0;
    std::int32_t m_word = 0;
    std::int32_t m_unused = -1;
    char m_device[8] = {};
    std::int32_t m_state = eNotLoaded;
    std::int32_t m_error = eErrorNone;
    ezNetCnfCombinationList m_list;
    ezNetCnfProperties m_properties;
};

cNetConfigList& GetNetConfigList();
// The module argument block (64 bytes: both texts with their zeros).
const char* NetConfigArgBlock();
