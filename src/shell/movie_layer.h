#pragma once
// The movie player layer as the movie front end calls it: open, decode the
// next frame, present, close. The game runs the program's own player (the
// core stub: no decoder, status 0 for every frame, nothing presented, so a
// movie runs until the player skips it); tests put in a layer of their own.
// The two memory hand-overs stay the player's (MovieSetBuffer,
// MovieSetMemory).

#include "core/movie_player.h"

// DecodeFrame's statuses: 1 the movie has ended (nothing to present), 2 no
// new frame; 0, negative or above 2 a frame to present.
constexpr int kMovieEnded = 1;
constexpr int kMovieNoNewFrame = 2;

class MovieLayer {
public:
    virtual ~MovieLayer() = default;
    virtual int Init(MoviePlayer& player) = 0;
    virtual int Open(MoviePlayer& player, const char* path, int flags) = 0;
    virtual int DecodeFrame(MoviePlayer& player) = 0;
    virtual void ShowFrame(MoviePlayer& player) = 0;
    virtual int Close(MoviePlayer& player) = 0;
};

// The program's player.
class ProgramMovieLayer final : public MovieLayer {
public:
    int Init(MoviePlayer& player) override { return MovieInit(&player); }
    int Open(MoviePlayer& player, const char*, int) override { return MovieOpen(&player); }
    int DecodeFrame(MoviePlayer& player) override { return MovieDecodeFrame(&player); }
    void ShowFrame(MoviePlayer& player) override { MovieShowFrame(&player); }
    int Close(MoviePlayer& player) override { return MovieClose(&player); }
};

// None puts the program's player back.
void MovieSetLayer(MovieLayer* layer);
MovieLayer& MovieGetLayer();
