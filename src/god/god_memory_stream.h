#pragma once
// A record stream over bytes in memory (a file read whole, a test fixture).

#include "god/god_stream.h"

class GodMemoryStream final : public GodStream {
public:
    GodMemoryStream(const void* data, std::size_t size)
        : m_data(static_cast<const unsigned char*>(data)), m_size(data ? size : 0) {}

    std::size_t Read(void* out, std::size_t size) override;
    std::size_t Skip(std::size_t size) override;
    std::size_t Position() const override { return m_position; }
    std::size_t Remaining() const override { return m_size - m_position; }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};
