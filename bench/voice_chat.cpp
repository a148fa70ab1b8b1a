// A listener's voice chat over 60 s of 60 Hz updates with five active
// talkers (--size, 1 to 15: at most four decoded and mixed, the others
// skipped), beside the same frames decoded by single cVoiceCodec::decode
// runs (four at most) summed with saturation. Each update is timed on the thread's CPU clock, so the time
// the machine gives to other work (a preemption costs a whole scheduler
// tick, 4 ms) is not counted as the update's. Every run feeds the same
// bytes on the same updates, so an update's cost is its median over the
// runs: a spike of the work itself (an allocation, a batch of decodes, a
// buffer growth) comes back in every run, an interrupt on one run does not.
// Counters: mean and worst microseconds per update, the worst's share of
// the 16.67 ms frame, and the worst single measurement (worst_raw_us).

#include "bench_size.h"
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

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTalkers = 5;
constexpr int kMostTalkers = 15;  // every player but the listener
constexpr int kHeard = 4;

int Talkers() {
    const long n = bench::Size(kTalkers);
    return static_cast<int>(n < kMostTalkers ? n : kMostTalkers);
}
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
        for (int t = 0; t < Talkers(); ++t) {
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

// Each update's CPU microseconds in every run.
class Timing {
public:
    Timing() { m_runs.reserve(kMaxRuns); }
    void beginRun() {
        m_run = nullptr;
        if (m_runs.size() == kMaxRuns) return;
        m_runs.emplace_back(kUpdates, 0.0);
        m_run = &m_runs.back();
    }
    void add(int update, double us) {
        m_total += us;
        ++m_count;
        m_worstRaw = us > m_worstRaw ? us : m_worstRaw;
        if (m_run) (*m_run)[static_cast<std::size_t>(update - 1)] = us;
    }
    void report(benchmark::State& state) const {
        double worst = 0;
        std::vector<double> column(m_runs.size());
        for (std::size_t u = 0; !m_runs.empty() && u < static_cast<std::size_t>(kUpdates); ++u) {
            for (std::size_t r = 0; r < m_runs.size(); ++r) column[r] = m_runs[r][u];
            std::nth_element(column.begin(), column.begin() + column.size() / 2, column.end());
            worst = std::max(worst, column[column.size() / 2]);
        }
        state.counters["mean_us"] = m_count ? m_total / static_cast<double>(m_count) : 0.0;
        state.counters["worst_us"] = worst;
        state.counters["worst_frame_share"] = worst / 16667.0;
        state.counters["worst_raw_us"] = m_worstRaw;
    }

private:
    static constexpr std::size_t kMaxRuns = 64;
    std::vector<std::vector<double>> m_runs;
    std::vector<double>* m_run = nullptr;
    double m_total = 0;
    double m_worstRaw = 0;
    std::uint64_t m_count = 0;
};

double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

template <typename F>
double Timed(F&& f) {
    const double a = ThreadCpuUs();
    f();
    return ThreadCpuUs() - a;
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
    for (auto _ : state) {
        timing.beginRun();
        if (!chat->start()) {
            state.SkipWithError("voice chat did not start");
            return;
        }
        chat->setSendState(static_cast<std::uint16_t>(((1u << (Talkers() + 1)) - 1) & ~1u));
        std::uint32_t fed = 0;
        for (int u = 1; u <= kUpdates; ++u) {
            ClockSourceAdvance(kBusCyclesPerFrame);
            const auto now = static_cast<std::int32_t>(1000 + u * 1000 / 60);
            // What has arrived by now: real time, 8 bytes per 20 ms.
            const std::uint32_t due = static_cast<std::uint32_t>(u) * 1000 / 60 / 20;
            for (; fed < due && fed < kFrames; ++fed)
                for (int t = 0; t < Talkers(); ++t) chat->receiveStream(t + 1, Encoded(t).data() + fed * 8, 8);
            timing.add(u, Timed([&] { chat->pump(now); }));
        }
        benchmark::DoNotOptimize(chat->counts().framesMixed);
        chat->stop();
    }
    timing.report(state);
    state.counters["size"] = Talkers();
}
BENCHMARK(BM_VoiceChatListener)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_FourSingleDecodesSummed(benchmark::State& state) {
    cVoiceCodec decoders[kHeard];
    const int heard = Talkers() < kHeard ? Talkers() : kHeard;
    std::vector<std::int16_t> one(20 * 160), sum(20 * 160);
    Encoded(0);  // the talkers' speech is encoded once, outside any timing
    Timing timing;
    for (auto _ : state) {
        timing.beginRun();
        for (cVoiceCodec& d : decoders) d.open(cVoiceCodec::kOpenDecoder);
        std::uint32_t done = 0;
        for (int u = 1; u <= kUpdates; ++u) {
            const std::uint32_t due = static_cast<std::uint32_t>(u) * 1000 / 60 / 20;
            const std::uint32_t frames = (due < kFrames ? due : kFrames) - done;
            timing.add(u, Timed([&] {
                std::fill(sum.begin(), sum.end(), 0);
                for (int t = 0; t < heard; ++t) {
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
    }
    timing.report(state);
    state.counters["size"] = Talkers();
}
BENCHMARK(BM_FourSingleDecodesSummed)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCH_SIZED_MAIN();
