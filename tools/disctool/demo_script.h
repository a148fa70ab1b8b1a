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

// The script with a define for every native and message of the image lines
// ("native NAME index=N", "message NAME index=N ...") inserted after its
// first line, so that it calls them by name and the image may renumber
// them; then assembled as above.
std::vector<std::uint8_t> AssembleDemoScriptWithNames(const std::string& source, const std::string& imageLines);

// Script lines many demo classes share. A timer that posts the message to
// the script's own object once, after the seconds (a number's text).
std::string DemoTimerLines(const std::string& seconds, const std::string& message);
// A jump to the label unless the script's own object has hit points left:
// a trigger has none, what it makes has them.
std::string DemoJumpWithoutHitPointsLines(const std::string& label);
// A game object key's two id cells as a script pushes them ("0x… 0x…").
std::string DemoKeyCells(const char* key);
// A 32-bit value as the scripts write hashes ("0x…", eight digits).
std::string DemoHex(std::uint32_t value);
