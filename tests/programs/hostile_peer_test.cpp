// A match of three consoles on 127.0.0.1 in which one joiner is hostile:
// once placed, it mutates a share of the game, voice and replication
// messages it sends (mpgame --net-hostile), and talks into its headset all
// the while. The host and the honest joiner play on; the hostile one is
// dropped or what it sends is ignored; neither honest console fails, and
// their tables agree.

#include "disctool/demo_net_avatars.h"
#include "pad_script/pad_script_writer.h"
#include "speechcodec/wav_file.h"
#include "speechsignal/speech_signal.h"
#include "support/run_command.h"
#include "support/temp_disc.h"

#include "loopback_pair.h"
#include "match_demo_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kHostFrames = 2400;

bool WriteBytes(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The spawn choice's overlay moves on and select is pressed until the
// console is placed. Once the hostile one is in, the host walks a few
// steps now and then; the honest joiner falls by the pause menu's kill, so
// the tables hold a row; the joiners leave by the error page's continue
// once the host has gone.
void WriteScripts(int console, const std::string& pad, const std::string& menu) {
    MenuScriptWriter m;
    m.Call(30, "ConfirmSpawnChoice");
    if (console == 1) m.Call(900, "KillLocalPlayer");
    PadScriptWriter p;
    p.After("menu script: ConfirmSpawnChoice");
    for (unsigned k = 1; k <= 16; ++k) p.Later(30 * k, 0, "cross").Later(30 * k + 4, 0, "-");
    if (console == 0) {
        p.After("Player Joined: #2");
        for (unsigned k = 0; k < 4; ++k)
            p.Later(400 + 400 * k, 0, "-", 128, k % 2 ? 255 : 0).Later(400 + 400 * k + 20, 0, "-");
    } else {
        p.After("menus: overlay 8 opens");
        p.Later(30, 0, "cross").Later(34, 0, "-");
    }
    EXPECT_TRUE(WriteBytes(pad, p.Text()) && WriteBytes(menu, m.Text()));
}

bool Sanitized(const CommandResult& r) {
    return r.out.find("runtime error:") == std::string::npos && r.out.find("Sanitizer") == std::string::npos;
}

std::size_t Count(const std::string& log, const std::string& text, std::size_t from = 0) {
    std::size_t n = 0;
    for (std::size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(HostilePeer, AJoinerSendingMutatedMessagesLeavesTheOthersPlayingWithTablesThatAgree) {
    TempDisc disc;
    std::string error;
    const std::vector<std::string> names = {"host", "honest", "hostile"};
    ASSERT_TRUE(WriteMatchDisc(disc, names, error)) << error;
    for (int c = 0; c < 3; ++c) WriteScripts(c, disc.HostPath(names[c] + ".pad"), disc.HostPath(names[c] + ".menu"));
    // Two minutes of speech into the hostile console's headset.
    const std::vector<std::uint8_t> wav = WavBuild(SpeechSignalReference(71, 120.0).samples);
    ASSERT_TRUE(WriteBytes(disc.HostPath("speech.wav"), std::string(wav.begin(), wav.end())));
    const std::uint16_t port = FreePairPort();
    ASSERT_NE(port, 0);
    auto args = [&](const std::string& name) {
        return "--disc " + disc.Root() + " --clock real --card " + disc.HostPath("cards/" + name) +
               " --menu-script " + disc.HostPath(name + ".menu") + " --pad " + disc.HostPath(name + ".pad") +
               " --log " + disc.HostPath(name + ".log") + " ";
    };
    auto log = [&](const std::string& name) { return ReadFile(disc.HostPath(name + ".log")); };
    auto waitFor = [&](const std::string& name, const std::string& text) {
        for (int i = 0; i < 2400 && log(name).find(text) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    // The joiners leave once the host has gone; their frames only bound a
    // run that goes wrong (the host may draw a quarter of theirs).
    const std::string join = "--lan --join 127.0.0.1:" + std::to_string(port) + " --frames " +
                             std::to_string(4 * kHostFrames + 3600) + " ";
    auto host = std::async(std::launch::async, [&] {
        return RunBuiltProgram("mpgame", args("host") + "--net-port " + std::to_string(port) +
                                             " --headset-out " + disc.HostPath("heard.wav") + " --frames " +
                                             std::to_string(kHostFrames));
    });
    waitFor("host", "hosting a game");
    auto honest = std::async(std::launch::async, [&] {
        return RunBuiltProgram("mpgame", args("honest") + "--net-port " + std::to_string(port - 1) + " " + join);
    });
    waitFor("host", "Player Joined: #1");
    const CommandResult hostile = RunBuiltProgram(
        "mpgame", args("hostile") + "--net-hostile 40 --seed 71 --headset-in " + disc.HostPath("speech.wav") + " " + join);
    const CommandResult hosted = host.get();
    const CommandResult kept = honest.get();
    const std::string h = log("host"), j = log("honest"), x = log("hostile");

    // Each ran to its normal end, with nothing for the sanitizers.
    EXPECT_EQ(hosted.status, 0) << hosted.out;
    EXPECT_EQ(kept.status, 0) << kept.out;
    EXPECT_EQ(hostile.status, 0) << hostile.out;
    for (const CommandResult* r : {&hosted, &kept, &hostile}) EXPECT_TRUE(Sanitized(*r)) << r->out;

    // The hostile one was placed and then sent its mutations: hundreds of
    // them, unless the host dropped it first.
    ASSERT_NE(x.find("hostile: from now on 40 percent"), std::string::npos) << x;
    EXPECT_NE(h.find("Player Joined: #2"), std::string::npos) << h;
    if (h.find("Player Removed: #2") > h.find("frames played, quitting the game")) {
        EXPECT_NE(x.find("hostile: so far: 200 of "), std::string::npos) << x;
    }

    // Neither honest console met an error; both played to the end, each
    // seeing the other. (The joiner's error 7 once the host has ended the
    // session is its end.)
    EXPECT_EQ(h.find("net: error"), std::string::npos) << h;
    EXPECT_EQ(j.substr(0, j.find("Player Removed: #0")).find("net: error"), std::string::npos) << j;
    EXPECT_GE(Count(h, "Player 1 at "), 30u) << h;
    EXPECT_GE(Count(j, "Player 0 at "), 30u) << j;
    // What the readers refused from it: game messages by their ids and
    // sender rules, voice packets as malformed.
    for (const std::string* l : {&h, &j}) {
        EXPECT_NE(l->find("from player 2 has no row; dropped"), std::string::npos) << *l;
        unsigned malformed = 0;
        const std::size_t voice = l->find("voice stopped: frames ");
        ASSERT_NE(voice, std::string::npos) << *l;
        ASSERT_EQ(std::sscanf(l->c_str() + l->find(" bad talker, ", voice), " bad talker, %u malformed", &malformed), 1);
        EXPECT_GT(malformed, 0u) << l->substr(voice, 400);
    }
    // The honest joiner's fall stands in both tables, and they agree.
    const std::vector<std::string> hostTables = Tables(h);
    bool row = false;
    for (const std::string& t : hostTables) row = row || t.rfind("scores: round table: player 1 ", 0) == 0;
    EXPECT_TRUE(row) << h;
    EXPECT_EQ(Tables(j), hostTables) << j << "\n--- the host:\n" << h;
}
