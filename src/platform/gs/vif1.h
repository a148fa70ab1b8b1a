#pragma once
// The VIF in front of vector unit 1: decodes the 32-bit code stream that DMA
// chains carry and unpacks their data into VU1 data memory. Codes handled:
// NOP, STCYCL, OFFSET, BASE, FLUSHE, FLUSH, FLUSHA, MSCAL, MPG (program
// words into VU1 micro memory) and UNPACK of 32-bit elements (S, V2, V3, V4;
// unmasked). Any other code is refused with a log line, and the decoder
// takes no more words until it is reset.

#include <cstddef>
#include <cstdint>

enum Vif1Command : std::uint8_t {
    VIF_NOP = 0x00,
    VIF_STCYCL = 0x01,
    VIF_OFFSET = 0x02,
    VIF_BASE = 0x03,
    VIF_FLUSHE = 0x10,
    VIF_FLUSH = 0x11,
    VIF_FLUSHA = 0x13,
    VIF_MSCAL = 0x14,
    VIF_MPG = 0x4a,
    VIF_UNPACK_S32 = 0x60,
    VIF_UNPACK_V2_32 = 0x64,
    VIF_UNPACK_V3_32 = 0x68,
    VIF_UNPACK_V4_32 = 0x6c,
};

// A VIF code word: command, count, immediate.
constexpr std::uint32_t VifCode(std::uint32_t command, std::uint32_t num, std::uint32_t immediate) {
    return (command << 24) | ((num & 0xFF) << 16) | (immediate & 0xFFFF);
}
// UNPACK to a VU1 address (bit 15 adds the double buffer's TOPS); count
// 256 is written as 0.
constexpr std::uint32_t VifUnpack(std::uint32_t command, std::uint32_t count, std::uint32_t address) {
    return VifCode(command, count, address & 0x83FF);
}
constexpr std::uint32_t VifStcycl(std::uint32_t cycle, std::uint32_t write) {
    return VifCode(VIF_STCYCL, 0, (write << 8) | cycle);
}
// MPG of `instructions` 64-bit program words (1 to 256; 256 is written as 0)
// to the micro memory address `address` (in instructions); the words follow.
constexpr std::uint32_t VifMpg(std::uint32_t instructions, std::uint32_t address) {
    return VifCode(VIF_MPG, instructions, address);
}

// Called for MSCAL with the program's address in micro memory (8-byte units).
using Vu1ProgramRunner = void (*)(std::uint32_t programAddress, void* user);

class Vif1 {
public:
    struct Stats {
        int codes;
        int unpacks;
        int quadwordsWritten;
        int flushes;
        int programsStarted;
        int instructionsLoaded;  // program words written by MPG
    };

    // The last unpacks, for checks.
    struct UnpackTrace {
        std::uint32_t command;
        std::uint32_t count;    // vectors
        std::uint32_t address;  // first VU1 address
    };
    static constexpr int kTraceSize = 64;

    Vif1() { Reset(); }

    // Registers to their start values; a refused decoder takes words again.
    void Reset();
    // Feeds `words` little-endian 32-bit words. False when a code is refused
    // (now or before): the rest is ignored.
    bool Feed(const std::uint8_t* bytes, std::size_t words);
    // No code is waiting for data words.
    bool Idle() const { return m_unpackLeft == 0 && m_programWordsLeft == 0; }
    bool Refused() const { return m_refused; }
    // Takes words again after a refusal, keeping the registers.
    void ClearRefusal() { m_refused = false; }
    // Drops a code whose data did not arrive.
    void CancelPending();

    int CycleLength() const { return m_cycle; }
    int WriteLength() const { return m_write; }
    std::uint32_t Base() const { return m_base; }
    std::uint32_t Offset() const { return m_offset; }
    std::uint32_t Tops() const { return m_tops; }
    const Stats& GetStats() const { return m_stats; }
    // Unpacks begun since the last reset (the trace keeps the last 64).
    int UnpackCount() const { return m_stats.unpacks; }
    const UnpackTrace& Unpack(int i) const { return m_trace[i % kTraceSize]; }
    void ClearStats();

    void SetProgramRunner(Vu1ProgramRunner runner, void* user) {
        m_runner = runner;
        m_runnerUser = user;
    }

private:
    void Begin(std::uint32_t code);
    void UnpackWord(std::uint32_t word);
    void ProgramWord(std::uint32_t word);
    void Refuse(std::uint32_t code, const char* why);

    int m_cycle;
    int m_write;
    std::uint32_t m_base;
    std::uint32_t m_offset;
    std::uint32_t m_tops;
    int m_doubleBuffer;
    bool m_refused;
    // the UNPACK in progress
    std::uint32_t m_unpackLeft;   // elements (vectors) still to come
    std::uint32_t m_unpackIndex;  // vectors written so far
    std::uint32_t m_unpackStart;  // first destination address
    int m_elementWords;           // words per vector: 1 to 4
    int m_lane;                   // next word of the current vector
    // the MPG in progress
    std::uint32_t m_programWordsLeft = 0;  // 32-bit words still to come
    std::uint32_t m_programAddress = 0;    // instruction the next word goes to
    int m_programHalf = 0;                 // 0 its low word, 1 its high word
    Stats m_stats;
    UnpackTrace m_trace[kTraceSize];
    Vu1ProgramRunner m_runner = nullptr;
    void* m_runnerUser = nullptr;
};
