/*
 * Builds a pad script as text in m_text, one line per call and in call order, and saves it on
 * request. The adding methods return the writer so that calls can be chained; frame order and port
 * numbers are not checked.
 */
#include "pad_script/pad_script_writer.h"

#include <fstream>

namespace {

// The four stick values are left out only when all are 128: frame 10, port 0 and no buttons give
// "10 0 -", while lx 0 gives "10 0 - 0 128 128 128".
std::string Line(const std::string& frame, int port, std::string_view buttons, int lx, int ly, int rx, int ry) {
    std::string line = frame + ' ' + std::to_string(port) + ' ' +
                       std::string(buttons.empty() ? std::string_view("-") : buttons);
    if (lx != 128 || ly != 128 || rx != 128 || ry != 128) {
        line += ' ' + std::to_string(lx) + ' ' + std::to_string(ly) + ' ' + std::to_string(rx) + ' ' +
                std::to_string(ry);
    }
    return line + '\n';
}

}  // namespace

PadScriptWriter& PadScriptWriter::State(std::uint32_t frame, int port, std::string_view buttons, int lx,
                                        int ly, int rx, int ry) {
    m_text += Line(std::to_string(frame), port, buttons, lx, ly, rx, ry);
    return *this;
}

PadScriptWriter& PadScriptWriter::After(std::string_view text) {
    m_text += "after ";
    m_text += text;
    m_text += '\n';
    return *this;
}

PadScriptWriter& PadScriptWriter::Later(std::uint32_t frames, int port, std::string_view buttons, int lx, int ly,
                                        int rx, int ry) {
    // The plus sign marks a relative frame, as in "+30 0 r2:77".
    m_text += Line('+' + std::to_string(frames), port, buttons, lx, ly, rx, ry);
    return *this;
}

PadScriptWriter& PadScriptWriter::Unplug(std::uint32_t frame, int port) {
    m_text += std::to_string(frame) + ' ' + std::to_string(port) + " unplugged\n";
    return *this;
}

PadScriptWriter& PadScriptWriter::Comment(std::string_view text) {
    m_text += "# ";
    m_text += text;
    m_text += '\n';
    return *this;
}

// The text stays in the writer, so more lines can follow a save; error must not be null, as a
// failure writes through it.
bool PadScriptWriter::Save(const std::string& path, std::string* error) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
    if (!file) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
