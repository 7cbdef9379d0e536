// For tests of reads that must never block: the work runs on a thread of its own, so that a read that
// blocks fails the test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

// Runs `work` and waits up to five seconds for it. False when it had not finished by then; a writer is then
// let onto `fifo` so that an open blocked on it returns and the thread can end.
inline bool finishesWithoutBlocking(const std::function<void()>& work, const std::string& fifo) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool inTime = done;
    if (!inTime) {
        int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0) ::close(unblock);
    }
    t.join();
    return inTime;
}
