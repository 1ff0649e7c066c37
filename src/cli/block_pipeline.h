#pragma once
// Blocks of the input worked on other threads and taken back in the input's order (batch --jobs,
// calc --lines --jobs). This thread fills a block with whole records and submits it; a worker
// takes it, works it and marks it done; this thread takes the blocks back oldest first and writes
// them. A fixed number of blocks circulate, so memory stays the same on any length of input, and
// threads meet once a block, never a record.
//
// This thread is one of the workers: rather than wait for the oldest block, it works a block no
// worker has taken yet. So --jobs N starts N - 1 threads and keeps N busy, never N + 1 on N
// cores, where the reading and writing thread would take turns with the workers.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace gx::cli {

// Block: any type with a `bool done`, which the pipeline sets once a worker is through with it.
template <class Block> class BlockPipeline {
public:
    BlockPipeline() = default;
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;
    ~BlockPipeline() { stop(); }

    // `count` blocks, each made ready once by prepare(block).
    template <class Prepare> void makeBlocks(std::size_t count, Prepare&& prepare) {
        blocks_.resize(count);
        for (auto& b : blocks_) {
            b = std::make_unique<Block>();
            prepare(*b);
            free_.push_back(b.get());
        }
    }

    // `workers` workers (at least 2): worker k makes its runner with makeRunner(k) on its own
    // thread (so what the runner holds is that thread's) and runs it on every block it takes; the
    // last is this thread. False when not every thread could be started: those that were are
    // stopped, and this thread does it all.
    template <class MakeRunner> bool start(std::size_t workers, MakeRunner makeRunner) {
        if (workers < 2)
            return false;
        here_ = std::make_unique<Runner<decltype(makeRunner(workers - 1))>>(makeRunner(workers - 1));
        try {
            for (std::size_t k = 0; k + 1 < workers; ++k)
                threads_.emplace_back([this, k, makeRunner] {
                    auto run = makeRunner(k);
                    work(run);
                });
        } catch (const std::system_error&) {
            stop();
            here_.reset();
            return false;
        }
        return true;
    }
    bool threaded() const { return !threads_.empty(); }

    // A block to fill, once one is free (the oldest in flight is handed to `consume` first).
    // nullptr when `consume` said to stop (returned false).
    template <class Consume> Block* nextFree(Consume&& consume) {
        while (free_.empty())
            if (!consumeOldest(consume))
                return nullptr;
        Block* b = free_.back();
        free_.pop_back();
        b->done = false;
        return b;
    }
    // A block taken by nextFree and not submitted (nothing to work in it, or worked here).
    void giveBack(Block* b) { free_.push_back(b); }

    void submit(Block* b) {
        {
            std::lock_guard<std::mutex> lock(m_);
            todo_.push_back(b);
        }
        inFlight_.push_back(b);
        workCv_.notify_one();
    }

    // Hands every block in flight to `consume` in order; false when it said to stop.
    template <class Consume> bool drain(Consume&& consume) {
        while (!inFlight_.empty())
            if (!consumeOldest(consume))
                return false;
        return true;
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
        }
        workCv_.notify_all();
        for (auto& t : threads_)
            t.join();
        threads_.clear();
    }

private:
    template <class Consume> bool consumeOldest(Consume&& consume) {
        Block* b = inFlight_.front();
        {
            std::unique_lock<std::mutex> lock(m_);
            while (!b->done) {
                if (todo_.empty()) {
                    doneCv_.wait(lock);
                    continue;
                }
                Block* mine = todo_.front();
                todo_.pop_front();
                lock.unlock();
                (*here_)(*mine);
                lock.lock();
                mine->done = true;
            }
        }
        inFlight_.pop_front();
        free_.push_back(b);
        return consume(*b);
    }

    template <class Run> void work(Run& run) {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            workCv_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
            if (stopping_)
                return;
            Block* b = todo_.front();
            todo_.pop_front();
            lock.unlock();
            run(*b);
            lock.lock();
            b->done = true;
            doneCv_.notify_one();
        }
    }

    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<Block*> free_;
    std::deque<Block*> inFlight_; // submitted, in input order (this thread's own)
    std::mutex m_;
    std::condition_variable workCv_;
    std::condition_variable doneCv_;
    std::deque<Block*> todo_; // submitted, not yet taken by a worker
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    // This thread's runner (a runner may hold what cannot be copied, a reader's buffers).
    struct AnyRunner {
        virtual ~AnyRunner() = default;
        virtual void operator()(Block& b) = 0;
    };
    template <class Run> struct Runner final : AnyRunner {
        explicit Runner(Run r) : run(std::move(r)) {}
        void operator()(Block& b) override { run(b); }
        Run run;
    };
    std::unique_ptr<AnyRunner> here_;
};

} // namespace gx::cli
