#pragma once
// Writes pad scripts (docs/formats.md, "Pad script") line by line.

#include <cstdint>
#include <string>
#include <string_view>

class PadScriptWriter {
public:
    // From frame on, port holds these buttons ("-" for none, else names
    // joined by '+', a pressure as "r2:77") and sticks (bytes, 128 at rest).
    PadScriptWriter& State(std::uint32_t frame, int port, std::string_view buttons, int lx = 128,
                           int ly = 128, int rx = 128, int ry = 128);
    PadScriptWriter& Unplug(std::uint32_t frame, int port);
    // Waits for the program to show text (no '#' or line feed in it): the
    // Later lines below it count their frames from the frame it was seen.
    PadScriptWriter& After(std::string_view text);
    PadScriptWriter& Later(std::uint32_t frames, int port, std::string_view buttons, int lx = 128, int ly = 128,
                           int rx = 128, int ry = 128);
    PadScriptWriter& Comment(std::string_view text);

    const std::string& Text() const { return m_text; }
    // Writes the script to path; false with a reason on failure.
    bool Save(const std::string& path, std::string* error) const;

private:
    std::string m_text;
};
