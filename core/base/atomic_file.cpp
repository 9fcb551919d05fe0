#include "base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <random>
#include <set>

#include "base/error.h"

namespace oru {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempPrefix = ".oru.";
constexpr std::string_view kTempSuffix = ".tmp";
// A leftover this old is stale even when a process of its number runs: that number was reused,
// or its writer has hung far longer than any write takes.
constexpr std::time_t kStaleSeconds = 3600;

[[noreturn]] void fail(const fs::path& target, const char* what, int err) {
    throw Error("io/write-failed",
                "write: " + target.string() + ": " + what + ": " + std::strerror(err ? err : EIO));
}

// ".oru.<pid>.<8 hex digits>.tmp": at most 29 bytes, whatever the target's name.
std::string temp_name() {
    std::random_device rd;
    char name[64];
    std::snprintf(name, sizeof name, ".oru.%ld.%08x.tmp", static_cast<long>(::getpid()), static_cast<unsigned>(rd()));
    return name;
}

// The writer's process id when the name is one of our temporary files.
std::optional<long> temp_writer(std::string_view name) {
    if (name.size() < kTempPrefix.size() + kTempSuffix.size() + 10) return std::nullopt;  // "1." and 8 digits
    if (name.substr(0, kTempPrefix.size()) != kTempPrefix || name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
        return std::nullopt;
    std::string_view middle = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
    auto dot = middle.find('.');
    if (dot == std::string_view::npos || dot == 0 || middle.size() - dot - 1 != 8) return std::nullopt;
    for (char c : middle.substr(dot + 1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    long pid = 0;
    auto [end, ec] = std::from_chars(middle.data(), middle.data() + dot, pid);
    if (ec != std::errc() || end != middle.data() + dot || pid <= 0) return std::nullopt;
    return pid;
}

bool process_gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Each folder is cleaned once per process: a batch into one folder does not rescan it per file.
void clean_once(const fs::path& folder) {
    static std::mutex lock;
    static std::set<std::string> done;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!done.insert(folder.string()).second) return;
    }
    remove_stale_temporaries(folder);
}

}  // namespace

int remove_stale_temporaries(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    std::time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(dir)) {
        std::string_view name = e->d_name;
        auto pid = temp_writer(name);
        if (!pid || *pid == ::getpid()) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (!process_gone(*pid) && now - st.st_mtime < kStaleSeconds) continue;
        if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

void write_file_atomically(const fs::path& target, ByteView bytes, WriteStep fail_at) {
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";

    // Keep the permissions of the file being replaced; new files get the usual 0666 & ~umask.
    // A device or a FIFO is not a file to replace: renaming over it would swap it for one.
    mode_t mode = 0666;
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
        else if (!S_ISLNK(st.st_mode)) throw Error("io/not-a-file", "write: " + target.string() + ": not a regular file");
    }
    clean_once(dir);
    fs::path temp = dir / temp_name();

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
    if (fail_at == WriteStep::kill) ::raise(SIGKILL);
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
    if (fd < 0) {
        int err = errno;
        // A name with nothing behind it (or a path through something that is not a folder).
        if (err == ENOENT || err == ENOTDIR) throw Error("io/not-found", "read: " + path.string() + ": " + std::strerror(err));
        throw Error("io/read-failed", "read: " + path.string() + ": " + std::strerror(err));
    }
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
    try {
        out.reserve(static_cast<std::size_t>(st.st_size));
    } catch (...) {
        ::close(fd);
        throw;
    }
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
        try {
            out.insert(out.end(), buf, buf + n);
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    ::close(fd);
    return out;
}

}  // namespace oru
