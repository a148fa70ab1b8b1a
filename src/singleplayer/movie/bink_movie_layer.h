#pragma once
// The movie front end's player layer in the single-player program: each
// movie player of the front end drives one PS2Bink, which decodes our
// movie container and locks the game's sound while it plays.

#include "shell/movie_layer.h"

class PS2Bink;

class BinkMovieLayer final : public MovieLayer {
public:
    static constexpr int kPlayers = 4;

    ~BinkMovieLayer() override;
    int Init(MoviePlayer& player) override;
    int Open(MoviePlayer& player, const char* path, int flags) override;
    int DecodeFrame(MoviePlayer& player) override;
    void ShowFrame(MoviePlayer& player) override;
    int Close(MoviePlayer& player) override;

private:
    PS2Bink* Find(const MoviePlayer& player);
    PS2Bink* m_binks[kPlayers] = {};
    const MoviePlayer* m_players[kPlayers] = {};
};
