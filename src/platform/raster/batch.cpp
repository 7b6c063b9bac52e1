/*
 * Splits the recorded quads into bands of rows and draws them on the calling thread and a pool of
 * sleeping workers. An execution writes the target, work and band count into the pool, bumps the
 * generation to wake the workers, draws band 0 itself and waits for the pending count to reach
 * zero. The plain fields of the pool are written only while no worker is drawing, and the two
 * atomics order the access to them.
 */
#include "platform/raster/raster.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace brisko::raster {
namespace {

struct Work {
    const std::vector<QuadCall>* calls = nullptr;
    bool fill = false;
    u32 fillXrgb = 0;
    std::vector<std::unique_ptr<BandDrawer>>* drawers = nullptr;
};

void draw_band(const Target& target, const Work& work, int band, int bands) {
    if (work.fill) {
        fill_band(target, work.fillXrgb, band, bands);
    }
    (*work.drawers)[static_cast<std::size_t>(band)]->draw(target, *work.calls, band, bands);
}

} // namespace

// Workers sleep on a generation counter; each execution bumps it once and waits until every
// worker has counted itself done, so no thread is created per frame.
struct Batch::Pool {
    std::vector<std::thread> workers;
    std::atomic<u32> generation{0};
    std::atomic<int> pending{0};
    bool stopping = false;
    Target target;
    Work work;
    int bands = 1;

    // seen is the generation read before the thread was created, so a bump that comes before the
    // thread first waits still makes wait return at once.
    void run(int index, u32 seen) {
        for (;;) {
            generation.wait(seen, std::memory_order_acquire);
            seen = generation.load(std::memory_order_acquire);
            if (stopping) {
                return;
            }
            // The pool never shrinks: after a run with 4 bands, one with 2 leaves workers 2 and 3
            // nothing to draw, but they must still count down.
            if (index < bands) {
                draw_band(target, work, index, bands);
            }
            if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                pending.notify_one();
            }
        }
    }

    void grow(int count) {
        while (static_cast<int>(workers.size()) < count) {
            const int index = static_cast<int>(workers.size()) + 1;
            const u32 now = generation.load(std::memory_order_acquire);
            workers.emplace_back([this, index, now] { run(index, now); });
        }
    }

    void start() {
        // Set before the bump, or a fast worker would decrement a stale count; the release below
        // publishes it together with the plain fields.
        pending.store(static_cast<int>(workers.size()), std::memory_order_relaxed);
        generation.fetch_add(1, std::memory_order_release);
        generation.notify_all();
    }

    void finish() {
        for (int left = pending.load(std::memory_order_acquire); left != 0;
             left = pending.load(std::memory_order_acquire)) {
            pending.wait(left, std::memory_order_acquire);
        }
    }

    ~Pool() {
        if (!workers.empty()) {
            // Workers that see stopping return without touching pending, so join does the waiting
            // here, not finish.
            stopping = true;
            start();
            for (std::thread& t : workers) {
                t.join();
            }
        }
    }
};

Batch::Batch() = default;
Batch::~Batch() = default;

void Batch::add(const QuadCall& call) {
    calls_.push_back(call);
}

void Batch::set_fill(u32 xrgb) {
    fill_ = true;
    fillXrgb_ = xrgb;
}

void Batch::clear() {
    calls_.clear();
    fill_ = false;
}

void Batch::execute(const Target& target, int threads) {
    const int bands = std::clamp(threads, 1, std::max(1, target.height));
    // Grown before any worker wakes, since workers index this vector while drawing.
    while (static_cast<int>(drawers_.size()) < bands) {
        drawers_.push_back(std::make_unique<BandDrawer>());
    }
    const Work work{&calls_, fill_, fillXrgb_, &drawers_};
    if (bands == 1) {
        draw_band(target, work, 0, 1);
        return;
    }
    if (!pool_) {
        pool_ = std::make_unique<Pool>();
    }
    pool_->grow(bands - 1);
    pool_->target = target;
    pool_->work = work;
    pool_->bands = bands;
    pool_->start();
    draw_band(target, work, 0, bands);
    pool_->finish();
}

} // namespace brisko::raster
