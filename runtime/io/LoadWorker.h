// The one worker thread that reads and decodes files for the main thread: loads wait their turn in a
// queue and complete, in order, in the completion step of a tick.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace rt {

class PendingWork;

class LoadWorker {
public:
    // What runs on the worker: it returns the completion for the main thread, or nothing for a load that
    // failed (a failed load never completes). A job that throws counts as failed (one line on standard
    // error). The job itself is let go on the main thread, with its completion, where its captures live.
    using Job = std::function<std::function<void()>()>;

    LoadWorker() = default;
    ~LoadWorker() { stop(); }
    // Joins the worker once the job it runs has ended; jobs not yet started, and any submitted from now
    // on, are dropped (they never complete).
    void stop();
    LoadWorker(const LoadWorker&) = delete;
    LoadWorker& operator=(const LoadWorker&) = delete;

    // Queues a job whose outcome finishes `work`. The thread starts with the first job.
    void submit(std::shared_ptr<PendingWork> work, Job job);
    // Lets go of `held` on the worker, after the jobs queued before it, so that freeing a large structure
    // (a document that a new read replaces) costs the main thread nothing. Nothing completes.
    void letGo(std::shared_ptr<const void> held);

private:
    struct Entry {
        std::shared_ptr<PendingWork> work;  // null for a letGo
        Job job;
    };
    static void runOne(Entry& entry);
    void run();

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Entry> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace rt
