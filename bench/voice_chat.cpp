// A listener's voice chat over 60 s of 60 Hz updates with five active
// talkers (four decoded and mixed, the fifth skipped), beside the same
// frames decoded by four single cVoiceCodec::decode runs summed with
// saturation. Counters: mean and worst microseconds per update and the
// worst's share of the 16.67 ms frame.

#include "platform/disc/disc_root.h"
#include "platform/headset/lg_aud.h"
#include "platform/iop/iop.h"
#include "platform/kernel/clock_source.h"
#include "speechsignal/speech_signal.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_modules.h"
#include "tnet/net_stream_relay.h"
#include "voice/voice_chat.h"
#include "voice/voice_codec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTalkers = 5;
constexpr int kUpdates = 60 * 60;
constexpr std::uint32_t kFrames = 60 * 50;

class BenchGame final : public cNetGame {
public:
    const char* getLocalAddressText() override { return "7F0000010FA00000"; }
    bool canStartJoin(int) override { return true; }
    bool isPeerReady(int) override { return true; }
    int receiveOtherEndpointMessage(int, std::uint32_t, int, cBitStream&, std::uint32_t) override { return 1; }
    int onPacketBuilt(const std::uint8_t*, std::uint32_t) override { return 1; }
    int onPacketReceived(int, const std::uint8_t*, std::uint32_t) override { return 1; }
    int getPeerCheckState(int) override { return 0; }
    void setPeerCheckState(int, int) override {}
    void onPeerRemoved(int) override {}
    void onPeerDetails(int, const std::uint8_t*, std::uint32_t) override {}
    void fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) override { std::memset(block, 0, length); }
    bool usesCheckField(int, int) override { return true; }
    bool monitorsPackets(int) override { return true; }
    void sendPacket(int, const std::uint8_t*, std::uint32_t, int, int) override {}
    bool connectToNewPlayer(int, const sNetPlayerRecord&) override { return true; }
    void disconnectPlayers(std::uint16_t) override {}
    bool isLinkUp() const override { return true; }
    void pollNetworkLink(bool) override {}
};

// Each talker's 60 s of speech, encoded.
const std::vector<std::uint8_t>& Encoded(int talker) {
    static const std::vector<std::vector<std::uint8_t>> all = [] {
        std::vector<std::vector<std::uint8_t>> out;
        cVoiceCodec encoder;
        encoder.open(cVoiceCodec::kOpenEncoder);
        for (int t = 0; t < kTalkers; ++t) {
            const std::vector<std::int16_t> s = SpeechSignalReference(static_cast<std::uint32_t>(t + 1), 60).samples;
            std::vector<std::uint8_t> bytes(kFrames * 8);
            std::uint32_t produced = 0;
            bool speech = false;
            encoder.encode(s.data(), kFrames * 320, bytes.data(), kFrames * 8, produced, speech);
            out.push_back(bytes);
        }
        encoder.close();
        return out;
    }();
    return all[static_cast<std::size_t>(talker)];
}

// The headset stand-in on a disc of its own, so the listener's playback drains.
struct Headset {
    Headset() {
        root = std::filesystem::temp_directory_path() / ("voice_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "TNETMODS");
        std::ofstream(root / "TNETMODS" / "LGAUD.IRX") << "module";
        DiscSetRoot(root.string());
        ClockSourceSetMode(ClockMode::Virtual);
        ClockSourceReset();
        LgAudReset();
        NetModuleServices s;
        s.load = [](const char* name, int length, const char* args) {
            int result = 0;
            return sceSifLoadStartModule((std::string("cdrom0:\\TNETMODS\\") + name + ";1").c_str(), length, args,
                                         &result) >= 0;
        };
        SetNetModuleServices(s);
        LgAudSetSink(HeadsetSink{});
        LgAudSetSource(HeadsetSource::Memory({}));
    }
    ~Headset() {
        SetNetModuleServices(NetModuleServices{});
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

struct Timing {
    double total = 0;
    double worst = 0;
    void add(double us) {
        total += us;
        worst = us > worst ? us : worst;
    }
};

template <typename F>
double Timed(F&& f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
}

void Report(benchmark::State& state, const Timing& t, int runs) {
    state.counters["mean_us"] = t.total / (static_cast<double>(runs) * kUpdates);
    state.counters["worst_us"] = t.worst;
    state.counters["worst_frame_share"] = t.worst / 16667.0;
}

void BM_VoiceChatListener(benchmark::State& state) {
    static Headset headset;
    Encoded(0);  // the talkers' speech is encoded once, outside any timing
    BenchGame game;
    game.reset();
    for (int p = 5; p >= 0; --p) game.session()->setLocalIndex(p);
    cNetStreamRelay relay(&game);
    auto chat = std::make_unique<cVoiceChat>(&game, &relay);
    Timing timing;
    int runs = 0;
    for (auto _ : state) {
        if (!chat->start()) {
            state.SkipWithError("voice chat did not start");
            return;
        }
        chat->setSendState(0x003E);
        std::uint32_t fed = 0;
        for (int u = 1; u <= kUpdates; ++u) {
            ClockSourceAdvance(kBusCyclesPerFrame);
            const auto now = static_cast<std::int32_t>(1000 + u * 1000 / 60);
            // What has arrived by now: real time, 8 bytes per 20 ms.
            const std::uint32_t due = static_cast<std::uint32_t>(u) * 1000 / 60 / 20;
            for (; fed < due && fed < kFrames; ++fed)
                for (int t = 0; t < kTalkers; ++t) chat->receiveStream(t + 1, Encoded(t).data() + fed * 8, 8);
            timing.add(Timed([&] { chat->pump(now); }));
        }
        benchmark::DoNotOptimize(chat->counts().framesMixed);
        chat->stop();
        ++runs;
    }
    Report(state, timing, runs);
}
BENCHMARK(BM_VoiceChatListener)->Unit(benchmark::kMillisecond);

void BM_FourSingleDecodesSummed(benchmark::State& state) {
    cVoiceCodec decoders[4];
    std::vector<std::int16_t> one(20 * 160), sum(20 * 160);
    Encoded(0);  // the talkers' speech is encoded once, outside any timing
    Timing timing;
    int runs = 0;
    for (auto _ : state) {
        for (cVoiceCodec& d : decoders) d.open(cVoiceCodec::kOpenDecoder);
        std::uint32_t done = 0;
        for (int u = 1; u <= kUpdates; ++u) {
            const std::uint32_t due = static_cast<std::uint32_t>(u) * 1000 / 60 / 20;
            const std::uint32_t frames = (due < kFrames ? due : kFrames) - done;
            timing.add(Timed([&] {
                std::fill(sum.begin(), sum.end(), 0);
                for (int t = 0; t < 4; ++t) {
                    std::uint32_t produced = 0;
                    decoders[t].decode(Encoded(t).data() + done * 8, frames * 8, one.data(),
                                       static_cast<std::uint32_t>(one.size() * 2), produced);
                    for (std::uint32_t i = 0; i < produced / 2; ++i) {
                        const int v = sum[i] + one[i];
                        sum[i] = static_cast<std::int16_t>(v > SHRT_MAX ? SHRT_MAX : v < SHRT_MIN ? SHRT_MIN : v);
                    }
                }
            }));
            done += frames;
            benchmark::DoNotOptimize(sum.data());
        }
        for (cVoiceCodec& d : decoders) d.close();
        ++runs;
    }
    Report(state, timing, runs);
}
BENCHMARK(BM_FourSingleDecodesSummed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
