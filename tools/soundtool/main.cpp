// soundtool: writes sound banks, the stream locate table and stream
// containers into a disc folder.
//   soundtool bank DISC NUMBER WAVE...        WAVE: a .wav file or a tone in Hz ("440")
//   soundtool locate DISC STREAM=CONTAINER...
//   soundtool rws FILE NAME=WAVE...
// A bank's alias n plays wave n with id (NUMBER, n + 1).
#include "soundtool/sound_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The folder error in ec is dropped on purpose here: if the folder is missing, the open fails, the
// write does nothing and the stream tests false, so callers still get false.
bool Save(const std::filesystem::path& path, const SoundBytes& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Bank and locate paths use backslashes. They become slashes so that the host splits them into
// folders under disc.
std::filesystem::path Host(const std::string& disc, std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return std::filesystem::path(disc) / path;
}

bool Wave(const std::string& arg, SoundWave* wave) {
    char* end = nullptr;
    double hz = std::strtod(arg.c_str(), &end);
    // A tone needs the whole argument to parse as a number above zero. "440" leaves end at the
    // terminator, while "440.wav" stops at "wav" and is opened as a file.
    if (end && *end == '\0' && hz > 0.0) {
        *wave = SoundTone(hz, 22050, 22050);
        return true;
    }
    std::ifstream in(arg, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. An unopened
    // file gives no bytes, hence no samples and a false result.
    SoundBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *wave = SoundReadWav(bytes);
    return !wave->samples.empty();
}

// Returns the exit code so that a caller can write return Usage(). Failed saves exit with 1
// instead.
int Usage() {
    std::fputs("usage: soundtool bank DISC NUMBER WAVE... | locate DISC STREAM=CONTAINER... | rws FILE NAME=WAVE...\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string command = argv[1];
    if (command == "bank" && argc >= 4) {
        int number = std::atoi(argv[3]);
        std::vector<SoundWave> waves;
        std::vector<SoundAliasRecord> aliases;
        for (int i = 4; i < argc; ++i) {
            SoundWave w;
            if (!Wave(argv[i], &w)) {
                std::fprintf(stderr, "soundtool: %s is neither a tone nor a 16-bit WAV file\n", argv[i]);
                return 1;
            }
            SoundAliasRecord r;
            r.id[0] = static_cast<std::uint32_t>(number);
            // The first wave, at i = 4, gets id 1 and wave index 0. Aliases and waves are pushed
            // in step, so the index matches the wave's place in the dictionary.
            r.id[1] = static_cast<std::uint32_t>(i - 3);
            r.baseFrequency = static_cast<std::uint32_t>(w.rate);
            r.waveIndex = i - 4;
            aliases.push_back(r);
            waves.push_back(std::move(w));
        }
        // The alias file is written after the wave dictionary, and not at all if that save fails.
        bool ok = Save(Host(argv[2], SoundBankWavePath(number)), WriteWaveDict(waves)) &&
                  Save(Host(argv[2], SoundBankAliasPath(number)), WriteAliasFile(aliases));
        return ok ? 0 : 1;
    }
    if (command == "locate") {
        // Streams not named on the command line keep container 0.
        std::vector<std::int32_t> table(270, 0);
        for (int i = 3; i < argc; ++i) {
            int stream = 0, container = 0;
            // The range test guards the index below. If a stream is given twice, the last pair
            // wins.
            if (std::sscanf(argv[i], "%d=%d", &stream, &container) != 2 || stream < 0 || stream >= 270) return Usage();
            table[static_cast<std::size_t>(stream)] = container;
        }
        return Save(Host(argv[2], "AUDIO\\ENGLISH\\ASLOCATE.AGD"), WriteLocateTable(table)) ? 0 : 1;
    }
    if (command == "rws") {
        std::vector<SoundSubStream> streams;
        for (int i = 3; i < argc; ++i) {
            std::string arg = argv[i];
            auto eq = arg.find('=');
            SoundWave w;
            // Splits at the first '=', so a file path may itself contain one. The npos test must
            // come first, as eq + 1 would otherwise wrap to 0.
            if (eq == std::string::npos || !Wave(arg.substr(eq + 1), &w)) return Usage();
            // One channel is right for both sources: tones are mono and the WAV reader keeps the
            // first channel.
            streams.push_back(SoundSubStream{arg.substr(0, eq), w.rate, 1, w.samples});
        }
        return Save(argv[2], WriteStreamContainer(streams)) ? 0 : 1;
    }
    return Usage();
}
