#pragma once
// A window on the body of one record: its reader cannot consume the records
// that follow, and when it is done the outer stream is moved to the body's
// end whatever the reader consumed.

#include "god/god_stream.h"

class GodBodyStream final : public GodStream {
public:
    GodBodyStream(GodStream& outer, std::size_t length);
    ~GodBodyStream() { Finish(); }
    GodBodyStream(const GodBodyStream&) = delete;
    GodBodyStream& operator=(const GodBodyStream&) = delete;

    std::size_t Read(void* out, std::size_t size) override;
    std::size_t Skip(std::size_t size) override;
    std::size_t Position() const override { return m_consumed; }
    std::size_t Remaining() const override { return m_limit - m_consumed; }

    // The body as declared; more than the outer stream held when it is cut short.
    std::size_t DeclaredLength() const { return m_length; }
    bool IsTruncated() const { return m_limit < m_length; }
    // Skips what the reader left of the body. False when the outer stream
    // ended before the body's end.
    bool Finish();

private:
    GodStream& m_outer;
    std::size_t m_length;
    std::size_t m_limit;
    std::size_t m_consumed = 0;
    bool m_finished = false;
};
