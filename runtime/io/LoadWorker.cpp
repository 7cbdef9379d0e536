/*
 * Runs load jobs one after another on a thread started by the first submit. Entries pass through a
 * queue guarded by m_, and the thread runs each with the lock released, so submitters can keep
 * queueing meanwhile. The outcome goes to the entry's PendingWork.
 */
#include "runtime/io/LoadWorker.h"

#include <exception>
#include <system_error>

#include "runtime/host/FrameLoop.h"
#include "runtime/util/Report.h"

namespace rt {

void LoadWorker::stop() {
    std::deque<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(m_);
        stopping_ = true;
        // Swapped out so that the dropped entries are destroyed after the join, outside the lock.
        dropped.swap(queue_);
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void LoadWorker::submit(std::shared_ptr<PendingWork> work, Job job) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (stopping_) return;
        if (!thread_.joinable()) {
            try {
                // The new thread blocks on m_ until the entry below is queued.
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                // No thread to be had: the load is done here and now.
                Entry entry{std::move(work), std::move(job)};
                runOne(entry);
                return;
            }
        }
        queue_.push_back({std::move(work), std::move(job)});
    }
    cv_.notify_one();
}

void LoadWorker::letGo(std::shared_ptr<const void> held) {
    submit(nullptr, [held = std::move(held)]() mutable -> std::function<void()> {
        held.reset();
        return {};
    });
}

void LoadWorker::runOne(Entry& entry) {
    std::function<void()> completion;
    try {
        completion = entry.job();
    } catch (const std::exception& e) {
        report(std::string("a load failed: ") + e.what());
    } catch (...) {
        report("a load failed");
    }
    if (!entry.work) return;
    // Reached after a throw too, with an empty completion, so the work is still finished.
    entry.work->finish([job = std::move(entry.job), completion = std::move(completion)] {
        if (completion) completion();
    });
}

void LoadWorker::run() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock<std::mutex> lock(m_);
            cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Tested before the queue, so stopping wins over waiting jobs.
            if (stopping_) return;
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        runOne(entry);
    }
}

}  // namespace rt
