#pragma once
// Runs a shell command line for the tests that drive the built programs.

#include <string>

struct CommandResult {
    int status;       // the exit status; -1 when the command did not run or end normally
    std::string out;  // what it printed on standard output
};

// Standard error goes where the command line sends it (add " 2>&1" to
// keep it in the output).
CommandResult RunCommand(const std::string& commandLine);

// A program of the build's bin/ folder, run in folder (none: here), with
// its standard error joined to the output.
CommandResult RunBuiltProgram(const std::string& program, const std::string& args, const std::string& folder = "");
