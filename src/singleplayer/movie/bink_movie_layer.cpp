/*
 * Ties each MoviePlayer to a decoder of its own through two parallel arrays, one holding the
 * player's address and the other its PS2Bink at the same index. Init claims a slot and the later
 * calls look the decoder up by address, so Init has to come first. Close leaves the slot taken;
 * the decoders live until the layer is destroyed.
 */
#include "singleplayer/movie/bink_movie_layer.h"

#include "singleplayer/movie/ps2_bink.h"

#include "core/host_log.h"
#include "framework/level_camera.h"

BinkMovieLayer::~BinkMovieLayer() {
    for (PS2Bink*& b : m_binks) {
        delete b;
        b = nullptr;
    }
}

PS2Bink* BinkMovieLayer::Find(const MoviePlayer& player) {
    for (int i = 0; i < kPlayers; ++i)
        if (m_players[i] == &player) return m_binks[i];
    return nullptr;
}

int BinkMovieLayer::Init(MoviePlayer& player) {
    if (Find(player)) return 1;
    for (int i = 0; i < kPlayers; ++i) {
        if (m_players[i]) continue;
        m_players[i] = &player;
        m_binks[i] = new PS2Bink;
        return 1;
    }
    HostLog("movie: more than %d movie players\n", kPlayers);
    return 0;
}

int BinkMovieLayer::Open(MoviePlayer& player, const char* path, int) {
    PS2Bink* b = Find(player);
    if (!b) return 0;
    b->valid = 1;
    // Has to come before Open, which allocates a frame buffer of its own when none was supplied.
    b->SetFrameBuffer(player.bufferSuppliedByCaller ? player.frameBuffer : nullptr);
    const MovieMemoryWindow& window = MovieGetMemoryWindow();
    PS2Bink::SetReadAheadWindow(window.address, window.size);
    return b->Open(path, 1);
}

int BinkMovieLayer::DecodeFrame(MoviePlayer& player) {
    PS2Bink* b = Find(player);
    if (!b) return kMovieEnded;
    const int r = b->NextFrame(0);
    return r == 1 ? kMovieEnded : r == 2 ? kMovieNoNewFrame : 0;
}

void BinkMovieLayer::ShowFrame(MoviePlayer& player) {
    if (PS2Bink* b = Find(player)) b->Blit(GetLevelCamera(), 0);
}

int BinkMovieLayer::Close(MoviePlayer& player) {
    PS2Bink* b = Find(player);
    return b ? b->Close() : 1;
}
