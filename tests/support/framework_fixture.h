#pragma once
// Helpers for the framework suites: replaying written command streams,
// handlers that record what they receive, and a running framework.

#include "cmdstream/command_stream_writer.h"
#include "framework/cevent.h"

class TempDisc;

#include <functional>
#include <string>
#include <vector>

// Dispatches the bytes as a memory stream.
void Replay(const CmdBytes& stream);
void Replay(const CommandStreamWriter& writer);

// Log lines go here while a test runs (see LogCapture).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Everything logged since the capture began.
    std::string Text() const;
    bool Contains(const std::string& part) const { return Text().find(part) != std::string::npos; }

private:
    std::string m_path;
};

// A handler that appends its name to a shared log on every event it gets,
// then runs an optional reaction. It unlinks itself from every event it
// linked through LinkTo before it goes.
class Recorder : public CEventHandler {
public:
    using Reaction = std::function<void(Recorder& self, const CEventMessage& message)>;

    Recorder(std::string name, std::vector<std::string>* log, Reaction reaction = {})
        : m_name(std::move(name)), m_log(log), m_reaction(std::move(reaction)) {}
    ~Recorder() override;

    void HandleEvents(const CEventMessage& message) override;
    int LinkTo(CEvent& event, std::uint16_t priority = kEventPriorityDefault, const char* format = nullptr);
    void UnlinkFrom(CEvent& event);

    std::vector<std::uintptr_t> data;  // the data words received
    int calls = 0;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    Reaction m_reaction;
    std::vector<CEvent*> m_linked;
};

// The demo level's files on the disc; with sections false its SECTIONS
// folder is left out (the level then runs without sections).
void WriteDemoLevelFiles(const TempDisc& disc, bool sections);
