/*
 * Loads the memory card and configuration modules in order, then reads the card's combinations
 * into one shared list. load leaves a state, an error and a count, and the lookups depend on
 * these, so it has to run before them. close shuts the library and unloads its module.
 */
#include "tnet/net_config_list.h"

#include "tnet/net_modules.h"

#include <cstring>

namespace {

// File scope: the module argument block handed to the IOP loader by address, for the list and the stack start.
char g_argBlock[cNetConfigList::kArgBlockBytes] = {};

}  // namespace

const char* NetConfigArgBlock() {
    // Each text takes 32 bytes with its zero, 64 in all, so one more character stops the build.
    static_assert(sizeof cNetConfigList::kIconArgs <= cNetConfigList::kArgBlockBytes);
    std::memcpy(g_argBlock, cNetConfigList::kIconArgs, sizeof cNetConfigList::kIconArgs);
    return g_argBlock;
}

cNetConfigList& GetNetConfigList() {
    // File scope: the one configuration list that the front end and the stack share.
    static cNetConfigList list;
    return list;
}

int cNetConfigList::load(const char* device) {
    // Keeps at most 7 characters and a closing zero; a null device leaves the name empty.
    std::memset(m_device, 0, sizeof m_device);
    if (device) std::strncpy(m_device, device, sizeof m_device - 1);
    m_error = eErrorNone;
    m_state = eNotLoaded;
    m_word = 0;
    m_count = 0;
    auto fail = [&] {
        m_error = eErrorGeneral;
        m_state = eFailed;
        return m_state;
    };
    if (!NetLoadModule("SIO2MAN.IRX")) return fail();
    bool mcman = NetLoadModule("MCMAN.IRX");
    bool mcserv = NetLoadModule("MCSERV.IRX");
    // Fails only if MCSERV loaded without MCMAN; when neither loads, the work goes on.
    if (!mcman && mcserv) return fail();
    if (!NetLoadModule("NETCNF.IRX", kArgBlockBytes, NetConfigArgBlock())) return fail();
    if (!NetLoadModule("EZNETCNF.IRX") || ezNetCnfInit() != 0) return fail();
    int count = ezNetCnfGetCount(m_device, kEzNetCnfTypeCombination);
    m_count = count < 0 ? 0 : count;
    // A negative count is stored as 0 but still goes on to the list call, whose result selects the
    // error. A count of 0 skips it and ends as eLoaded with no entries.
    if (count != 0) {
        int result = ezNetCnfGetCombinationList(m_device, kEzNetCnfTypeCombination, &m_list);
        if (result < 0) {
            m_error = result == kEzNetCnfErrorMagic                                    ? eErrorMagic
                      : result == kEzNetCnfErrorCorrupt || result == kEzNetCnfErrorNoDevice ? eErrorCorrupt
                                                                                       : eErrorGeneral;
            m_count = 0;
            m_state = eFailed;
            return m_state;
        }
    }
    m_state = eLoaded;
    return m_state;
}

ezNetCnfCombination* cNetConfigList::getEntry(int number) {
    if (number < 1 || number > m_count) return nullptr;
    return ezNetCnfGetCombination(&m_list, number);
}

// When not loaded or out of range, returns the record as it last stood, never null.
ezNetCnfProperties* cNetConfigList::getEntryName(int number) {
    if (m_state == eLoaded) {
        if (ezNetCnfCombination* c = getEntry(number)) ezNetCnfGetProperties(m_device, c->name, &m_properties);
    }
    return &m_properties;
}

void cNetConfigList::close() {
    if (m_state == eNotLoaded) return;
    ezNetCnfExit();
    NetUnloadModule("EZNETCNF.IRX");
    NetMarkModuleNotLoaded("EZNETCNF.IRX");
}
