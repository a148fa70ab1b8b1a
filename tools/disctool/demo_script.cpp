/*
 * Turns script text into image bytes and builds line fragments that callers splice into such text.
 * The form with names turns image lines into defines, then goes through the plain form, so a
 * refused script throws the same exception either way.
 */
#include "disctool/demo_script.h"

#include "godwriter/god_writer.h"
#include "scriptasm/script_assembler.h"

#include <cstdio>

std::vector<std::uint8_t> AssembleDemoScript(const char* source) {
    scriptasm::Output out;
    std::string error;
    if (scriptasm::Assemble(source, out, error)) return out.bytes;
    const std::string text(source);
    const std::string first = text.substr(0, text.find('\n'));
    throw DemoScriptError("the script \"" + first + "\" was refused: " + error);
}

std::vector<std::uint8_t> AssembleDemoScriptWithNames(const std::string& source, const std::string& imageLines) {
    std::string names;
    for (std::size_t at = 0; at < imageLines.size();) {
        const std::size_t end = imageLines.find('\n', at);
        const std::string line = imageLines.substr(at, end - at);
        at = end == std::string::npos ? imageLines.size() : end + 1;
        // With no space in the line, npos + 1 wraps to 0, so the test below skips it, blank lines
        // included.
        const std::size_t name = line.find(' ') + 1, index = line.find(" index=");
        if (name == 0 || index == std::string::npos) continue;
        const std::size_t value = index + 7;
        // "message SetDeletionDelay index=7 args=1" gives "define SetDeletionDelay 7"; with no
        // space after the number, the value runs to the line's end.
        names += "define " + line.substr(name, index - name) + " " +
                 line.substr(value, line.find(' ', value) - value) + "\n";
    }
    std::string text = source;
    // Keeps the blob class line first; a source without a newline gets the defines in front, again
    // by the wrap to 0.
    text.insert(text.find('\n') + 1, names);
    return AssembleDemoScript(text.c_str());
}

std::string DemoTimerLines(const std::string& seconds, const std::string& message) {
    return "  push " + seconds + "\n  push " + message + "\n  push 0\n  call RegisterTimer\n  pop\n";
}

std::string DemoJumpWithoutHitPointsLines(const std::string& label) {
    return "  call GetMyAIObjectPointer\n  call GetHitPoints\n  push 0\n  greater\n  jumpiffalse " + label + "\n";
}

std::string DemoKeyCells(const char* key) {
    const GodID id = GodKey(key);
    // Two ten-character cells, a space and the terminator take 22 of the 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "0x%08X 0x%08X", id.first, id.second);
    return text;
}

std::string DemoHex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}
