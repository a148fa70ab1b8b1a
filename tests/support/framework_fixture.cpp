/*
 * Feeds written command streams to the system command dispatcher, sends the host log to a
 * temporary file, records events and writes the demo level to a test disc. The writer overload of
 * Replay goes through the byte overload. A Recorder remembers the events it linked, and its
 * destructor unlinks from them.
 */
#include "support/framework_fixture.h"

#include "disctool/demo_level.h"
#include "support/temp_disc.h"

#include "core/host_log.h"
#include "framework/system_commands.h"
#include "platform/rw/rw_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

void Replay(const CmdBytes& stream) {
    CmdBytes copy = stream;
    RwMemory memory{copy.data(), static_cast<std::uint32_t>(copy.size())};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ASSERT_NE(s, nullptr);
    DispatchSystemCommands(s);
    RwStreamClose(s, nullptr);
}

void Replay(const CommandStreamWriter& writer) { Replay(writer.Bytes()); }

LogCapture::LogCapture() {
    // The process id keeps test programs that run side by side apart; two captures in one process
    // would share this path.
    m_path = (std::filesystem::temp_directory_path() / ("framework-log-" + std::to_string(getpid()) + ".txt")).string();
    std::remove(m_path.c_str());
    HostLogOpen(m_path.c_str());
}

LogCapture::~LogCapture() {
    HostLogOpen(nullptr);
    std::remove(m_path.c_str());
}

std::string LogCapture::Text() const {
    std::ifstream in(m_path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Recorder::~Recorder() {
    // Events dropped through UnlinkFrom stay in this list too, so each event linked through LinkTo
    // must outlive the recorder.
    for (CEvent* e : m_linked) UnlinkAll(*e);
}

void Recorder::HandleEvents(const CEventMessage& message) {
    // The count and the data word are stored before the reaction runs, so a reaction already sees
    // the current event in them.
    ++calls;
    data.push_back(message.data);
    if (m_log) m_log->push_back(m_name);
    if (m_reaction) m_reaction(*this, message);
}

int Recorder::LinkTo(CEvent& event, std::uint16_t priority, const char* format) {
    int linked = Link(event, format, priority);
    // An event linked twice is listed once, since UnlinkAll is called once per event.
    if (linked && std::find(m_linked.begin(), m_linked.end(), &event) == m_linked.end()) m_linked.push_back(&event);
    return linked;
}

void Recorder::UnlinkFrom(CEvent& event) { Unlink(event); }

void WriteDemoLevelFiles(const TempDisc& disc, bool sections) {
    for (const DemoLevelFile& f : BuildDemoLevel()) {
        if (!sections && f.path.find("SECTIONS") != std::string::npos) continue;
        disc.Write(f.path, std::vector<unsigned char>(f.bytes.begin(), f.bytes.end()));
    }
}
