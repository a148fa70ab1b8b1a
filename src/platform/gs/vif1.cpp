/*
 * Decodes a stream of 32-bit VIF words into writes to VU1 memory and program starts. Feed passes
 * each word to Begin as a code, unless an earlier code still awaits data, in which case UnpackWord
 * or ProgramWord takes it. These counts persist, so a stream may be split between calls at any
 * word. STCYCL has to precede an unpack, and BASE the OFFSET that uses it. A refused code stops
 * the decoder until Reset.
 */
#include "platform/gs/vif1.h"

#include <cstdio>
#include <cstring>

#include "platform/gs/vu1_memory.h"

// Leaves m_runner alone. The cycle lengths return to 0, so an unpack is refused until the next
// STCYCL.
void Vif1::Reset() {
    m_cycle = 0;
    m_write = 0;
    m_base = 0;
    m_offset = 0;
    m_tops = 0;
    m_doubleBuffer = 0;
    m_refused = false;
    m_unpackLeft = 0;
    m_unpackIndex = 0;
    m_unpackStart = 0;
    m_elementWords = 0;
    m_lane = 0;
    m_programWordsLeft = 0;
    m_programAddress = 0;
    m_programHalf = 0;
    ClearStats();
}

void Vif1::ClearStats() {
    m_stats = Stats{};
    for (UnpackTrace& t : m_trace) t = UnpackTrace{};
}

void Vif1::CancelPending() {
    m_unpackLeft = 0;
    m_lane = 0;
    m_programWordsLeft = 0;
    m_programHalf = 0;
}

void Vif1::Refuse(std::uint32_t code, const char* why) {
    std::fprintf(stderr, "vif1: code 0x%08x refused: %s\n", static_cast<unsigned>(code), why);
    m_refused = true;
    CancelPending();
}

bool Vif1::Feed(const std::uint8_t* bytes, std::size_t words) {
    for (std::size_t i = 0; i < words && !m_refused; ++i) {
        std::uint32_t word = 0;
        std::memcpy(&word, bytes + i * 4, 4);
        if (m_unpackLeft != 0) {
            UnpackWord(word);
        } else if (m_programWordsLeft != 0) {
            ProgramWord(word);
        } else {
            Begin(word);
        }
    }
    return !m_refused;
}

void Vif1::Begin(std::uint32_t code) {
    ++m_stats.codes;
    const std::uint32_t command = (code >> 24) & 0x7F;  // bit 7 asks for an interrupt
    const std::uint32_t num = (code >> 16) & 0xFF;
    const std::uint32_t immediate = code & 0xFFFF;
    if ((command & 0x60) == 0x60) {
        if ((command & 0x10) != 0) return Refuse(code, "masked unpack");
        if ((command & 3) != 0) return Refuse(code, "unpack of elements narrower than 32 bits");
        // UnpackWord divides by m_write, so 0 must not get through.
        if (m_write == 0) return Refuse(code, "unpack with a write length of 0");
        if (m_write > m_cycle) return Refuse(code, "unpack in filling mode (write length above cycle length)");
        // Command 0x6C gives 3 + 1 = 4 words an element, 0x60 gives 1.
        m_elementWords = static_cast<int>((command >> 2) & 3) + 1;
        m_unpackLeft = num == 0 ? 256 : num;
        m_unpackIndex = 0;
        // Bit 15 makes the address relative to m_tops, the start of the current half of the double
        // buffer.
        m_unpackStart = (immediate & 0x3FF) + ((immediate & 0x8000) != 0 ? m_tops : 0);
        m_lane = 0;
        m_trace[m_stats.unpacks % kTraceSize] = UnpackTrace{command, m_unpackLeft, m_unpackStart & kVu1AddressMask};
        ++m_stats.unpacks;
        return;
    }
    switch (command) {
        case VIF_NOP:
            return;
        case VIF_STCYCL:
            m_cycle = static_cast<int>(immediate & 0xFF);
            m_write = static_cast<int>((immediate >> 8) & 0xFF);
            return;
        case VIF_OFFSET:
            // Restarts at the first half. A BASE write reaches m_tops only here or at a later
            // MSCAL.
            m_offset = immediate & 0x3FF;
            m_doubleBuffer = 0;
            m_tops = m_base;
            return;
        case VIF_BASE:
            m_base = immediate & 0x3FF;
            return;
        case VIF_FLUSHE:
        case VIF_FLUSH:
        case VIF_FLUSHA:
            // The unit is never busy here: the programs run when started.
            ++m_stats.flushes;
            return;
        case VIF_MPG:
            // Instructions are 64 bits, two words each; a num of 0 means 256, so 512 words follow.
            m_programWordsLeft = 2 * (num == 0 ? 256 : num);
            m_programAddress = immediate & kVu1MicroAddressMask;
            m_programHalf = 0;
            return;
        case VIF_MSCAL:
            ++m_stats.programsStarted;
            // The runner is called before the halves swap. Afterwards base 16 and offset 400 move
            // m_tops from 16 to 416, and the next start moves it back.
            if (m_runner != nullptr) m_runner(immediate, m_runnerUser);
            m_doubleBuffer ^= 1;
            m_tops = (m_base + (m_doubleBuffer != 0 ? m_offset : 0)) & kVu1AddressMask;
            return;
        default:
            return Refuse(code, "unknown or unsupported code");
    }
}

void Vif1::UnpackWord(std::uint32_t word) {
    // Skipping write: WL vectors of every CL addresses are written.
    const std::uint32_t cycle = static_cast<std::uint32_t>(m_cycle);
    const std::uint32_t write = static_cast<std::uint32_t>(m_write);
    // With CL 4 and WL 2, vector 3 goes to start + 1 * 4 + 1 = start + 5.
    const std::uint32_t address = m_unpackStart + (m_unpackIndex / write) * cycle + m_unpackIndex % write;
    // A one-word element is copied to all four lanes; a longer one writes just as many lanes as it
    // has words.
    if (m_elementWords == 1) {
        for (int lane = 0; lane < 4; ++lane) Vu1WriteWord(address, lane, word);
    } else {
        Vu1WriteWord(address, m_lane, word);
    }
    if (++m_lane < m_elementWords) return;
    m_lane = 0;
    ++m_unpackIndex;
    ++m_stats.quadwordsWritten;
    --m_unpackLeft;
}

void Vif1::ProgramWord(std::uint32_t word) {
    std::uint64_t& instruction = Vu1MicroMemory()[m_programAddress & kVu1MicroAddressMask];
    const int shift = 32 * m_programHalf;
    // The low word comes first and each write keeps the other half, so an upload cut short after
    // it leaves the old high word in place.
    instruction = (instruction & ~(std::uint64_t{0xFFFFFFFFu} << shift)) | (std::uint64_t{word} << shift);
    --m_programWordsLeft;
    if (++m_programHalf < 2) return;
    m_programHalf = 0;
    ++m_programAddress;
    ++m_stats.instructionsLoaded;
}
