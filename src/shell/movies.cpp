/*
 * Plays full-screen movies in a blocking loop that stands in for the run loop until the movie
 * ends, is skipped or the game quits. Two slots hold movies requested by asset id, and the pending
 * calls turn a slot's id into a file name and a path; a direct call takes a file name and uses a
 * player of its own. Decoding and presenting go through the current movie layer, while world
 * memory, frame ending and the quit test come from the services table, whose entries may be null.
 * Init must run before the slots are played, since it prepares their players.
 */
#include "shell/movies.h"

#include "audio/sound_layer.h"
#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/level_camera.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "god/god_database.h"
#include "god/god_string.h"
#include "god/god_string_buffer.h"
#include "god/god_string_pool.h"
#include "input/controller_input.h"
#include "input/input_remap.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_file_functions.h"
#include "render/fade.h"
#include "render/frame_renderer.h"
#include "shell/movie_layer.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t kScreenBufferBytes = 512 * 448 * 4;
constexpr std::size_t kPathSize = 256;

struct Slot {
    GodID request;
    bool requested = false;
};

// File scope: the console's two movie players and their slots, and a hook table installed once.
MoviePlayer g_players[2];
MoviePlayer g_playMoviePlayer;
Slot g_slots[2];
bool g_enabled = false;
MovieServices g_services;

void EmptyFadeCallback() {}

void SetSlot(int slot, GodID id) {
    // Both halves of the id must be non-zero; an id with either half zero clears the slot and
    // removes its fade callback.
    if (id.first != 0 && id.second != 0) {
        g_slots[slot].request = id;
        g_slots[slot].requested = true;
        SetFadeCallback(EmptyFadeCallback, slot);
    } else {
        g_slots[slot] = Slot{};
        SetFadeCallback(nullptr, slot);
    }
}

bool FileOpens(const char* path) {
    RwFileFunctions* files = RwOsGetFileInterface();
    if (!files || !files->rwfopen) return false;
    const RwFileHandle file = files->rwfopen(path, "rb");
    if (!file) return false;
    if (files->rwfclose) files->rwfclose(file);
    return true;
}

enum class Skip { kSelectOrPause, kSelect, kAnyInput };

bool SkipPressed(Skip skip) {
    if (skip == Skip::kAnyInput) {
        // Any input skips: a sum of the values could cancel out.
        for (int i = 0; i < kGameInputCount; ++i)
            if (g_controllerInput.GetInput(0, i) != 0.0f) return true;
        return false;
    }
    if (g_controllerInput.GetInput(0, ePE_MENUSELECT) != 0.0f) return true;
    return skip == Skip::kSelectOrPause && g_controllerInput.GetInput(0, ePE_PAUSE) != 0.0f;
}

// Decode, read the pads, skip, present; until the movie ends. Each turn is
// one frame of the host: it waits for the vertical blank and ends the
// frame as the run loop does.
void RunMovieLoop(MoviePlayer& player, RwCamera* camera, Skip skip) {
    for (;;) {
        const int status = MovieGetLayer().DecodeFrame(player);
        g_controllerInput.Update();
        // Tested before presenting, so the frame just decoded is dropped on a skip.
        if (SkipPressed(skip)) break;
        // Statuses 0, -1 and 3 are presented; 1 (ended) and 2 (no new frame) are not, though 2
        // still waits out the turn below.
        if (status <= 0 || status > kMovieNoNewFrame) {
            if (camera && RwCameraBeginUpdate(camera)) {
                MovieGetLayer().ShowFrame(player);
                RwCameraEndUpdate(camera);
            }
        }
        if (status == kMovieEnded) break;
        ClockSourceWaitVBlank();
        if (g_services.endFrame) g_services.endFrame();
        if (g_services.quitRequested && g_services.quitRequested()) {
            HostLog("movie: the game quits; the movie ends as skipped\n");
            break;
        }
    }
}

// Drops the queued loads, clears the screen and unloads the sections.
void FreeLevelMemory(RwCamera* camera) {
    CancelLoadRequests();
    if (camera) FlushScreen(camera, 0);
    ReleaseAllSections();
}

bool HandOverMemory(MoviePlayer& player) {
    std::uintptr_t start = 0;
    const std::int64_t window = MovieWindowBytes(&start);
    // The window must be strictly larger than the minimum; one of exactly that size is refused.
    if (window <= kMovieMemoryMinimum) {
        HostLog("movie: %lld bytes of memory are too few; skipped\n", static_cast<long long>(window));
        return false;
    }
    // The player keeps a 32-bit size; a larger window is handed over cut.
    const std::int64_t size = window > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max() : window;
    // The window is split in two: the first 917504 bytes (512 * 448 * 4) become the frame buffer
    // and the player's memory starts right behind them. The size needs no further subtraction, as
    // MovieWindowBytes has already left the frame buffer out.
    MovieSetMemory(0, start + static_cast<std::uintptr_t>(kScreenBufferBytes), static_cast<std::int32_t>(size));
    MovieSetBuffer(&player, reinterpret_cast<void*>(start));
    return true;
}

void PlayPending(int slot, Skip skip, bool freeFirst) {
    if (!g_slots[slot].requested) return;
    const char* name = MovieAssetFileName(g_slots[slot].request);
    const int flipWait = GetFlipWait();
    // The flip wait is set to 0 for the movie and the saved value put back on the way out, whether
    // or not the movie opened.
    SetFlipWait(0);
    MoviePlayer& player = g_players[slot];
    RwCamera* camera = GetLevelCamera();
    if (freeFirst) FreeLevelMemory(camera);
    char path[kPathSize];
    // The order matters: too small a window or an empty name stops the chain before anything is
    // opened. Close below runs in each case.
    if (HandOverMemory(player) && name && name[0] && MovieBuildPath(path, sizeof path, name) &&
        MovieGetLayer().Open(player, path, 1))
        RunMovieLoop(player, camera, skip);
    MovieGetLayer().Close(player);
    SetFlipWait(flipWait);
}

}  // namespace

MovieServices& GetMovieServices() { return g_services; }
void SetMovieServices(const MovieServices& services) { g_services = services; }

void MoviesInit() {
    g_slots[0] = g_slots[1] = Slot{};
    MovieGetLayer().Init(g_players[0]);
    MovieGetLayer().Init(g_players[1]);
    g_enabled = true;
}

void MoviesShutdown() {
    g_slots[0] = g_slots[1] = Slot{};
    MovieGetLayer().Close(g_players[0]);
    MovieGetLayer().Close(g_players[1]);
    g_enabled = false;
}

bool MoviesEnabled() { return g_enabled; }
void SetMovieA(GodID id) { SetSlot(0, id); }
void SetMovieB(GodID id) { SetSlot(1, id); }
GodID MovieRequestA() { return g_slots[0].request; }
GodID MovieRequestB() { return g_slots[1].request; }

void PlayPendingMovieA() { PlayPending(0, Skip::kSelectOrPause, false); }
void PlayPendingMovieB() { PlayPending(1, Skip::kSelect, true); }

int PlayMovie(const char* name, RwCamera* camera, int freeMemory, int anyButton) {
    if (!camera) camera = GetLevelCamera();
    char path[kPathSize];
    const bool named = name && name[0] && MovieBuildPath(path, sizeof path, name);
    MoviePlayer& player = g_playMoviePlayer;
    // A failed Init returns before any level memory is given up.
    if (!MovieGetLayer().Init(player)) return 0;
    bool play = named;
    // Memory is freed even when the name is missing or too long; such a call then plays nothing
    // and returns the result of Close.
    if (freeMemory) {
        FreeLevelMemory(camera);
        // The window is handed over when there is one; the movie plays either way.
        HandOverMemory(player);
    }
    if (play && !MovieGetLayer().Open(player, path, 1)) play = false;
    if (play) RunMovieLoop(player, camera, anyButton ? Skip::kAnyInput : Skip::kSelect);
    return MovieGetLayer().Close(player);
}

bool MovieBuildPath(char* out, std::size_t size, const char* name) {
    if (!out || size == 0 || !name) return false;
    const int language = GetLanguage();
    // A language index out of range reads as English.
    const char* folder = AudioLanguageFolder(language >= 0 && language < kAudioLanguages ? language : 0);
    // The path relative to the level root is built here first, so that its length can be checked
    // before BuildLevelPath writes to the caller's buffer.
    char text[kPathSize];
    int n = std::snprintf(text, sizeof text, "%s%s\\%s", "\\SHELL\\MOVIES\\", folder, name);
    // snprintf returns the length it wanted, so a result equal to the buffer size already means a
    // cut text. The text must also fit the caller's size.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof text || static_cast<std::size_t>(n) >= size) {
        HostLog("movie: the name %.32s... is too long for a path; skipped\n", name);
        return false;
    }
    BuildLevelPath(out, size, text);
    // The language folder's file wins if it can be opened. Otherwise the path is rebuilt without
    // that folder and returned untested, so true does not promise that the file exists; a missing
    // one is left for Open to report.
    if (FileOpens(out)) return true;
    // Needs no length check: it is the text that passed above, less the folder and one backslash.
    std::snprintf(text, sizeof text, "%s%s", "\\SHELL\\MOVIES\\", name);
    BuildLevelPath(out, size, text);
    return true;
}

std::int64_t MovieWindowBytes(std::uintptr_t* start) {
    std::uintptr_t base = 0, end = 0;
    std::int64_t used = 0;
    if (start) *start = 0;
    if (!g_services.worldMemory || !g_services.worldMemory(&base, &end, &used)) return 0;
    if (start) *start = base;
    // What is left after the used bytes and one frame buffer. With base 1000000, end 11000000 and
    // 2000000 used, it is 9000000 - 1917504 = 7082496. The result can be negative when memory is
    // nearly full, which is why it is signed and callers compare it with a minimum.
    return static_cast<std::int64_t>(end) - used - (static_cast<std::int64_t>(base) + kScreenBufferBytes);
}

const char* MovieAssetFileName(GodID id) {
    GodAsset* asset = GodAssetFind(id);
    if (!asset) return nullptr;
    // The level's movie ids are asked for as text buffers (type 59), whose
    // string is copied in as it arrives; a plain string names one too.
    if (asset->GetType() == GodStringBuffer::kType) {
        const char* text = static_cast<GodStringBuffer*>(asset)->buffer;
        // The text counts only if it is not empty and its terminator lies within the buffer size,
        // so that later string calls cannot run past the end. The pointer returned is the asset's
        // own storage, not a copy.
        return text && text[0] && std::memchr(text, 0, kGodAssetStringSize) ? text : nullptr;
    }
    if (asset->GetType() != GodString::kType) return nullptr;
    return static_cast<GodString*>(asset)->GetText();
}
