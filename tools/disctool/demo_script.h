#pragma once
// The demo's scripts are assembled from the tool's own sources: one the
// assembler refuses is a fault in the tool, so it stops the build with the
// assembler's message instead of leaving the level an empty image.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class DemoScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The assembled image; throws DemoScriptError naming the source's first
// line and the assembler's error when it is refused.
std::vector<std::uint8_t> AssembleDemoScript(const char* source);
