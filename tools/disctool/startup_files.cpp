/*
 * Fills a disc folder with one-line placeholder files for the start-up modules. WriteStartupFiles
 * joins the fixed list from StartupFilePaths with the network modules' paths and writes each below
 * the root, stopping at the first failure.
 */
#include "disctool/startup_files.h"

#include "disctool/net_module_files.h"

#include <filesystem>
#include <fstream>
#include <utility>

std::vector<std::string> StartupFilePaths() {
    return {
        "TNETMODS/IOPRP.IMG", "TNETMODS/USBD.IRX", "TNETMODS/DEV9.IRX",
        "SIO2MAN.IRX",        "PADMAN.IRX",        "MCMAN.IRX",
        "MCSERV.IRX",         "LIBSD.IRX",         "SDRDRV.IRX",
        "RTFSSIOP.IRX",       "RWA.IRX",
    };
}

bool WriteStartupFiles(const std::string& root, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths = StartupFilePaths();
    for (std::string& rel : NetModuleFilePaths()) paths.push_back(std::move(rel));
    for (const std::string& rel : paths) {
        fs::path p = fs::path(root) / rel;
        std::error_code ec;
        // The error code is not looked at here: without the folder the stream fails to open, and
        // the check after the write reports it.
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
