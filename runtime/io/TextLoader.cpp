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

bool readWholeFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
    out.clear();
    // Only a regular file is read: a FIFO or a device could block for ever or never end. It is checked
    // before opening (opening a FIFO blocks until a writer comes), and again on the open descriptor, which
    // O_NONBLOCK keeps from blocking should the path have been swapped in between.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    auto fail = [&](std::string why) {
        ::close(fd);
        out.clear();
        error = std::move(why);
        return false;
    };
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return fail(tooLarge);
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        if (out.size() + static_cast<size_t>(n) > maxBytes) return fail(tooLarge);  // grew while read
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
