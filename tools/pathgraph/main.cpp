// pathgraph: the level's path graph block from its text description.
//   pathgraph [--record] [--break FIELD] SOURCE OUT
//   pathgraph --seeds DIR     writes the loader's fuzz seeds into DIR
// --record wraps the block in its kind-13 game data record; --break writes
// one field wrong (for loader tests); --breaks lists the fields.

#include "pathgraph/path_graph_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: pathgraph [--record] [--break FIELD] SOURCE OUT\n       pathgraph --breaks\n       pathgraph --seeds DIR\n");
    return 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "pathgraph: %s\n", message.c_str());
    return 1;
}

}  // namespace

// Switches and file names may come in any order, since the graph is built after the loop. The
// exceptions are --breaks and --seeds, which act when they are reached and end the program.
int main(int argc, char** argv) {
    bool record = false;
    pathgraph::Break broken = pathgraph::Break::None;
    std::string files[2];
    int nFiles = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--record") {
            // Just remembered here; the choice between block and record is made once the source
            // has been parsed.
            record = true;
        } else if (a == "--breaks") {
            for (pathgraph::Break b : pathgraph::AllBreaks()) std::printf("%s\n", pathgraph::BreakName(b));
            return 0;
        } else if (a == "--seeds" && i + 1 < argc) {
            const std::string dir = argv[++i];
            // Makes create_directories report through ec, so a failure becomes a message and exit
            // code 1 rather than an exception.
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            if (ec) return Fail("cannot make " + dir + ": " + ec.message());
            for (const auto& [name, bytes] : pathgraph::FuzzSeeds()) {
                std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                // Closing flushes the stream, and the test after it then covers errors that show
                // up while the last bytes are written.
                out.close();
                if (!out) return Fail("cannot write " + dir + "/" + name);
            }
            return 0;
        } else if (a == "--break" && i + 1 < argc) {
            if (!pathgraph::ParseBreak(argv[++i], &broken)) return Fail(std::string("no field called ") + argv[i]);
        } else if (!a.empty() && a[0] == '-') {
            // Also reached by "--seeds" or "--break" as the last word, because their branches
            // require a following argument.
            return Usage();
        } else if (nFiles < 2) {
            files[nFiles++] = a;
        } else {
            return Usage();
        }
    }
    // Catches too few names; a third one has already led to the usage text inside the loop.
    if (nFiles != 2) return Usage();
    std::ifstream in(files[0], std::ios::binary);
    if (!in) return Fail("cannot read " + files[0]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pathgraph::GraphDesc graph;
    std::string error;
    // OUT is opened, and so truncated, after this point. A source that fails to parse leaves an
    // earlier output file intact.
    if (!pathgraph::ParseGraph(text, graph, error)) return Fail(files[0] + ": " + error);
    // A break is applied inside the block in both cases; the record merely puts its own header in
    // front.
    const auto bytes = record ? pathgraph::WriteRecord(graph, broken) : pathgraph::WriteBlock(graph, broken);
    std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return Fail("cannot write " + files[1]);
    return 0;
}
