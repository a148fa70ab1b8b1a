// The movie kit's container reader: the header, the offset table and each
// frame, and the runs of a picture.

#include "input_balance.h"
#include "platform/movie/movie_container.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    MovieHeader header;
    std::string error;
    if (!MovieReadHeader(data, size, &header, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    // A picture of at most a few frames' worth is decoded.
    const std::size_t pixels = std::size_t{header.width} * header.height;
    std::vector<std::uint32_t> picture(pixels <= (1u << 20) ? pixels : 0);
    for (std::uint32_t i = 0; i < header.frameCount && i < 64; ++i) {
        MovieFrameView f;
        if (!MovieReadFrame(data, size, header, i, &f, &error)) continue;
        const std::uint8_t* end = data + size;
        if (f.picture < data || f.picture + f.pictureBytes > end) std::abort();
        if (f.soundBytes + f.soundFrames * 2 * header.channels > end) std::abort();
        if (!picture.empty()) MovieDecodeRuns(f.picture, f.pictureBytes, picture.data(), picture.size());
    }
    return 0;
}
