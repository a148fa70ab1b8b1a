/*
 * Runs one function over a number of bands on standing threads, one batch at a time. Start
 * publishes the job and the count of unfinished bands, then raises the generation; each worker
 * notices the new generation, runs its band and lowers the count, and Wait returns once it reaches
 * zero. Both sides spin for a while before they sleep on a condition variable. The thread list has
 * no lock of its own, so SetCount, Start and Wait belong to one controlling thread.
 */
#include "platform/rw/rw_band_workers.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Batches of one frame follow each other within a fraction of a
// millisecond: a worker or a waiting caller looks this many times before it
// sleeps, so that a batch does not wait for a thread to be woken.
constexpr int kSpins = 20000;

inline void Pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

class BandWorkers {
public:
    // Joins the threads, since destroying a joinable std::thread ends the program.
    ~BandWorkers() { SetCount(0); }

    void SetCount(int n) {
        const int workers = n > 0 ? n : 0;
        Wait();
        if (workers == static_cast<int>(m_threads.size())) return;
        {
            // Set under the mutex so that a worker cannot miss it between testing its condition
            // and falling asleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_go.notify_all();
        for (std::thread& t : m_threads) t.join();
        m_threads.clear();
        // Cleared only after the joins and before new threads start, which would otherwise exit at
        // once.
        m_stop = false;
        // New workers wait for the next batch, not the last one.
        std::uint64_t now = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            now = m_generation.load();
        }
        for (int i = 0; i < workers; ++i) m_threads.emplace_back([this, i, now] { Work(i, now); });
    }

    int Count() const { return static_cast<int>(m_threads.size()); }

    void Start(RwBandFunction fn, void* data) {
        Wait();
        const int bands = Count();
        if (bands == 0) {
            fn(data, 0, 1);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fn = fn;
            m_data = data;
            m_bands = bands;
            // The count has to be in place before the generation lets any worker finish and lower
            // it.
            m_left.store(bands, std::memory_order_release);
            m_generation.fetch_add(1, std::memory_order_release);
        }
        m_go.notify_all();
    }

    void Wait() {
        for (int i = 0; i < kSpins && m_left.load(std::memory_order_acquire) != 0; ++i) Pause();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_left.load(std::memory_order_acquire) == 0; });
    }

private:
    void Work(int band, std::uint64_t seen) {
        for (;;) {
            RwBandFunction fn = nullptr;
            void* data = nullptr;
            int bands = 0;
            for (int i = 0; i < kSpins && m_generation.load(std::memory_order_acquire) == seen; ++i) Pause();
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_go.wait(lock, [this, seen] { return m_stop || m_generation.load(std::memory_order_acquire) != seen; });
                if (m_stop) return;
                // No batch is skipped or run twice, because Start waits for every band before it
                // raises the generation again.
                seen = m_generation.load(std::memory_order_acquire);
                fn = m_fn;
                data = m_data;
                bands = m_bands;
            }
            fn(data, band, bands);
            bool last = false;
            {
                // Lowering the count under the mutex keeps the notification from falling between
                // Wait's test and its sleep.
                std::lock_guard<std::mutex> lock(m_mutex);
                last = m_left.fetch_sub(1, std::memory_order_acq_rel) == 1;
            }
            if (last) m_done.notify_all();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_go;
    std::condition_variable m_done;
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<int> m_left{0};
    int m_bands = 0;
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

void RwBandWorkersStart(RwBandFunction fn, void* data) {
    Workers().Start(fn, data);
}

void RwBandWorkersWait() {
    Workers().Wait();
}
