#include "runtime/util/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

FileLock lockForLife(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return FileLock::Unavailable;
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return FileLock::Held;  // the descriptor stays open, and the lock with it, until the end
    const int why = errno;
    ::close(fd);
    error = std::strerror(why);
    return why == EWOULDBLOCK ? FileLock::InUse : FileLock::Unavailable;
}

}  // namespace rt
