/*
 * Builds nested chunks in one growing buffer. Begin writes a header with a zero size and stacks
 * that size's position; End pops the newest position and patches it. Chunks therefore close
 * innermost first, and each Begin needs its End before the bytes are taken.
 */
#include "rwwriter/chunk_writer.h"

#include <cstring>
#include <stdexcept>

namespace rwwriter {

void ChunkWriter::Begin(std::uint32_t type) {
    U32(type);
    m_open.push_back(m_bytes.size());
    U32(0);
    U32(m_stamp);
}

void ChunkWriter::End() {
    if (m_open.empty()) {
        throw std::logic_error("chunk writer: End without Begin");
    }
    const std::size_t sizeAt = m_open.back();
    m_open.pop_back();
    // The 8 skips the size and stamp words, so the size leaves out the chunk's own header but
    // counts those of chunks nested in it.
    const auto size = static_cast<std::uint32_t>(m_bytes.size() - (sizeAt + 8));
    std::memcpy(&m_bytes[sizeAt], &size, 4);
}

void ChunkWriter::U8(std::uint8_t v) {
    m_bytes.push_back(v);
}

void ChunkWriter::U16(std::uint16_t v) {
    Bytes(&v, 2);
}

void ChunkWriter::U32(std::uint32_t v) {
    Bytes(&v, 4);
}

void ChunkWriter::I32(std::int32_t v) {
    Bytes(&v, 4);
}

void ChunkWriter::F32(float v) {
    Bytes(&v, 4);
}

void ChunkWriter::Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void ChunkWriter::FixedText(const std::string& text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        U8(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

void ChunkWriter::StringChunk(const std::string& text) {
    Begin(0x02);
    // Leaves room for the NUL: 3 characters take 4 bytes, 4 take 8.
    FixedText(text, (text.size() + 4) & ~std::size_t{3});
    End();
}

void ChunkWriter::EmptyExtension() {
    Begin(0x03);
    End();
}

}  // namespace rwwriter
