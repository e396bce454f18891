#include "engine/core/TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sw {

std::string readTextFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    // Non-blocking, so opening a FIFO returns at once; the type is then checked on what was
    // opened, not on a name that may have changed since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return "cannot open file";
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return "cannot open file";
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > maxBytes)
        return "file too large (" + std::to_string(size) + " bytes; the limit is " + std::to_string(maxBytes) +
               " bytes)";
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return "cannot read file";
        if (n == 0) break; // shrank while being read
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return {};
}

} // namespace sw
