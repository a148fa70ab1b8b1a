/*
 * Runs shell commands through a pipe, collecting their output until it ends and then their exit
 * status.
 */
#include "support/run_command.h"
#include "support/test_folders.h"

#include <cstdio>
#include <sys/wait.h>

CommandResult RunCommand(const std::string& commandLine) {
    CommandResult r{-1, ""};
    FILE* p = popen(commandLine.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    const int status = pclose(p);
    // An exit code of 3 gives 3; an end without a normal exit gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

CommandResult RunBuiltProgram(const std::string& program, const std::string& args, const std::string& folder) {
    // With && the program does not start when the folder cannot be entered.
    const std::string where = folder.empty() ? "" : "cd '" + folder + "' && ";
    return RunCommand(where + "'" + GameBinaryDir() + "/bin/" + program + "' " + args + " 2>&1");
}
