#pragma once
// What playing a sound alias answers: the voice it started, none, or the
// mark of a stream alias that started (or kept) its stream instead.

#include <cstdint>

struct RwaVirtualVoice;
namespace AUDIO {
using Voice = ::RwaVirtualVoice;
}

class SoundPlayResult {
public:
    static SoundPlayResult None() { return SoundPlayResult(nullptr, false); }
    static SoundPlayResult StreamStarted() { return SoundPlayResult(nullptr, true); }
    static SoundPlayResult Of(AUDIO::Voice* voice) { return SoundPlayResult(voice, false); }

    AUDIO::Voice* GetVoice() const { return m_voice; }
    bool IsStream() const { return m_stream; }
    // Neither a voice nor a stream.
    bool IsNone() const { return !m_voice && !m_stream; }
    // The console's word for it: the voice, 0, or -1 for a stream.
    std::intptr_t Word() const { return m_stream ? -1 : reinterpret_cast<std::intptr_t>(m_voice); }

private:
    SoundPlayResult(AUDIO::Voice* voice, bool stream) : m_voice(voice), m_stream(stream) {}

    AUDIO::Voice* m_voice;
    bool m_stream;
};
