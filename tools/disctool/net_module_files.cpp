#include "disctool/net_module_files.h"

#include <filesystem>
#include <fstream>

std::vector<std::string> NetModuleFilePaths() {
    std::vector<std::string> paths;
    for (const char* name : {"SIO2MAN.IRX", "MCMAN.IRX", "MCSERV.IRX", "NETCNF.IRX", "NETCNFIF.IRX", "EZNETCNF.IRX",
                             "EZENTCTL.IRX", "ENT_DEVM.IRX", "EENETCTL.IRX", "ENT_SMAP.IRX"})
        paths.push_back(std::string("TNETMODS/") + name);
    return paths;
}

bool WriteNetModuleFiles(const std::string& root, std::string& error) {
    namespace fs = std::filesystem;
    for (const std::string& rel : NetModuleFilePaths()) {
        fs::path p = fs::path(root) / rel;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary);
        out << "IOP module stand-in: " << p.filename().string() << "\n";
        if (!out) {
            error = "cannot write " + p.string();
            return false;
        }
    }
    return true;
}
