/*
 * Builds the list of network module paths by putting the TNETMODS folder before each file name,
 * keeping the table's order.
 */
#include "disctool/net_module_files.h"

std::vector<std::string> NetModuleFilePaths() {
    std::vector<std::string> paths;
    for (const char* name : {"SIO2MAN.IRX", "MCMAN.IRX", "MCSERV.IRX", "NETCNF.IRX", "NETCNFIF.IRX", "EZNETCNF.IRX",
                             "EZENTCTL.IRX", "ENT_DEVM.IRX", "EENETCTL.IRX", "ENT_SMAP.IRX", "LGAUD.IRX"})
        paths.push_back(std::string("TNETMODS/") + name);
    return paths;
}
