#include "runtime/io/TextLoader.h"
#include "runtime/util/Report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "runtime/host/FrameLoop.h"
#include "runtime/util/Paths.h"

namespace rt {

bool readWholeFile(const std::string& path, std::string& out, std::string& error) {
    out.clear();
    // Only regular files: opening a FIFO or a device could wait for ever. The name is looked at before it
    // is opened, and what was opened (without waiting) is looked at again, in case the name changed.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "not a file";
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a file";
        return false;
    }
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

namespace {

void readAndFinish(const std::shared_ptr<PendingWork>& work, const std::string& path,
                   std::function<void(const std::string&)>& done) {
    auto text = std::make_shared<std::string>();
    std::string error;
    if (!readWholeFile(path, *text, error)) {
        reportOnce(path, "cannot read " + path + ": " + error);
        // Never completes; the callback is still let go on the main thread, where its captures live.
        work->finish([done = std::move(done)] {});
        return;
    }
    work->finish([text, done = std::move(done)] {
        if (done) done(*text);
    });
}

}  // namespace

void loadText(const std::string& relativePath, std::function<void(const std::string&)> done) {
    struct Job {
        std::shared_ptr<PendingWork> work;
        std::string path;
        std::function<void(const std::string&)> done;
    };
    auto job = std::make_shared<Job>(Job{FrameLoop::instance().startWork(), appPath(relativePath), std::move(done)});
    try {
        std::thread([job] { readAndFinish(job->work, job->path, job->done); }).detach();
    } catch (const std::system_error&) {
        readAndFinish(job->work, job->path, job->done);  // no thread to be had: read here
    }
}

}  // namespace rt
