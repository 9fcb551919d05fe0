#include "atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error.h"

namespace oru::cli {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const fs::path& target, const char* what, int err) {
    throw Error("io/write-failed",
                "write: " + target.string() + ": " + what + ": " + std::strerror(err ? err : EIO));
}

std::string temp_name(const fs::path& target) {
    std::random_device rd;
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%08x%08x", rd(), rd());
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "." + std::string.
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    name += suffix;
    name += ".tmp";
    return name;
}

}  // namespace

void write_file_atomically(const fs::path& target, ByteView bytes, WriteStep fail_at) {
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    fs::path temp = dir / temp_name(target);

    // Keep the permissions of the file being replaced; new files get the usual 0666 & ~umask.
    mode_t mode = 0666;
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;

    int fd = fail_at == WriteStep::create_temp ? (errno = EACCES, -1)
                                               : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) fail(target, "cannot create a temporary file beside it", errno);

    auto abandon = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail(target, what, err);
    };

    if (fail_at == WriteStep::write) abandon("cannot write", ENOSPC);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("cannot write", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (fail_at == WriteStep::sync) abandon("cannot flush to disk", EIO);
    if (::fsync(fd) != 0) abandon("cannot flush to disk", errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        fail(target, "cannot close", err);
    }
    if (fail_at == WriteStep::rename || ::rename(temp.c_str(), target.c_str()) != 0) {
        int err = fail_at == WriteStep::rename ? EXDEV : errno;
        ::unlink(temp.c_str());
        fail(target, "cannot replace it", err);
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

Bytes read_file(const fs::path& path, std::uintmax_t max_bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw Error("io/read-failed", "read: " + path.string() + ": " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error("io/not-a-file", "read: " + path.string() + ": not a regular file");
    }
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        ::close(fd);
        throw Error("io/too-large", "read: " + path.string() + ": larger than " + std::to_string(max_bytes) + " bytes");
    }
    Bytes out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw Error("io/read-failed", "read: " + path.string() + ": " + std::strerror(err));
        }
        if (n == 0) break;
        // The file may grow while it is read: the limit holds for what is read, not what was stat'ed.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            ::close(fd);
            throw Error("io/too-large", "read: " + path.string() + ": larger than " + std::to_string(max_bytes) + " bytes");
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

}  // namespace oru::cli
