#include "platform/rw/rw_band_workers.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class BandWorkers {
public:
    ~BandWorkers() { SetCount(1); }

    void SetCount(int n) {
        const int workers = n > 1 ? n - 1 : 0;
        if (workers == static_cast<int>(m_threads.size())) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_go.notify_all();
        for (std::thread& t : m_threads) t.join();
        m_threads.clear();
        m_stop = false;
        // New workers wait for the next run, not the last one.
        const std::uint64_t now = m_generation;
        for (int i = 0; i < workers; ++i) m_threads.emplace_back([this, i, now] { Work(i + 1, now); });
    }

    int Count() const { return static_cast<int>(m_threads.size()); }

    void Run(RwBandFunction fn, void* data) {
        const int bands = Count() + 1;
        if (bands == 1) {
            fn(data, 0, 1);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fn = fn;
            m_data = data;
            m_left = bands - 1;
            m_bands = bands;
            ++m_generation;
        }
        m_go.notify_all();
        fn(data, 0, bands);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_left == 0; });
    }

private:
    void Work(int band, std::uint64_t seen) {
        for (;;) {
            RwBandFunction fn = nullptr;
            void* data = nullptr;
            int bands = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_go.wait(lock, [this, seen] { return m_stop || m_generation != seen; });
                if (m_stop) return;
                seen = m_generation;
                fn = m_fn;
                data = m_data;
                bands = m_bands;
            }
            fn(data, band, bands);
            bool last = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                last = --m_left == 0;
            }
            if (last) m_done.notify_one();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_go;
    std::condition_variable m_done;
    std::uint64_t m_generation = 0;
    int m_left = 0;
    int m_bands = 1;
    bool m_stop = false;
    RwBandFunction m_fn = nullptr;
    void* m_data = nullptr;
};

BandWorkers& Workers() {
    static BandWorkers workers;
    return workers;
}

}  // namespace

void RwBandWorkersSetCount(int n) {
    Workers().SetCount(n);
}

int RwBandWorkersCount() {
    return Workers().Count();
}

void RwBandWorkersRun(RwBandFunction fn, void* data) {
    Workers().Run(fn, data);
}
