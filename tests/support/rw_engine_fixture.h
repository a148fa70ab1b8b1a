#pragma once
// A started engine for tests, with the engine plug-ins attached and the log
// captured, and helpers to read chunks that the writers produced.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rw/rw_stream.h"

struct RwCamera;
struct RwFrame;
struct RwRaster;

class RwEngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Plug-ins a test registers itself go here (run between init and open).
    virtual void AttachPlugins() {}

    // Log lines written since the test began.
    static const std::vector<std::string>& LogLines();
    static bool LogContains(const std::string& text);
};

// A camera on a frame of its own, drawing into colour and z rasters of the
// size given, with its near and far planes; what the drawing tests start from.
struct TestCamera {
    RwCamera* camera = nullptr;
    RwFrame* frame = nullptr;
    RwRaster* raster = nullptr;
    RwRaster* zRaster = nullptr;

    static TestCamera Create(int width, int height, float nearPlane, float farPlane);
    void Destroy();
};

// A read stream over the bytes, which must outlive it.
RwStream* OpenMemory(const std::vector<std::uint8_t>& bytes);

// Reads the chunk header at the front of the bytes and hands the stream,
// standing at the payload, to read; the stream is closed afterwards.
template <typename Read>
auto ReadChunk(const std::vector<std::uint8_t>& bytes, std::uint32_t type, Read read) -> decltype(read(nullptr, 0u)) {
    RwStream* stream = OpenMemory(bytes);
    RwUInt32 length = 0;
    decltype(read(nullptr, 0u)) result{};
    if (RwStreamFindChunk(stream, type, &length, nullptr)) {
        result = read(stream, length);
    }
    RwStreamClose(stream, nullptr);
    return result;
}
