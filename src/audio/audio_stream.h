#pragma once
// The sound layer's three stream slots. (Placeholder until the sound layer is built.)

constexpr int kAudioStreamSlots = 3;

class AudioStream {
public:
    // The per-frame state machine of the slot.
    void Update() { ++m_updates; }
    static AudioStream& Slot(int index);

    int m_updates = 0;
};
