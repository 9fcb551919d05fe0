/*
 * Gives the session a Host whose callbacks read and write files by path, and keeps the last bytes
 * read and the last error for the command line's reports. item builds the FileItem handed to the
 * session. The host's read and save_as record any Error or bad_alloc in last_error_ before
 * answering with nothing, and read_failure turns two of those codes into session reasons. Every
 * callback captures this, so the Device must outlive the Host it returns.
 */
#include "cli/device.h"

#include <new>
#include <system_error>

#include "base/atomic_file.h"
#include "session/sniff.h"

namespace oru::cli {

namespace fs = std::filesystem;

session::FileItem Device::item(const std::string& path) {
    session::FileItem item;
    item.name = path;
    std::error_code ec;
    // The size is filled in only for a regular file whose size could be read. Otherwise it stays
    // unset, and the error is left for read to meet.
    if (fs::is_regular_file(path, ec)) {
        auto size = fs::file_size(path, ec);
        if (!ec) item.size = size;
    }
    // The handle is the path itself, which read and save_as cast back.
    item.handle = std::make_shared<const fs::path>(path);
    return item;
}

session::Host Device::host() {
    session::Host h;
    h.write_back = [] { return false; };
    h.read = [this](const session::FileItem& item, std::function<void(std::optional<session::ReadFile>)> done) {
        auto path = std::static_pointer_cast<const fs::path>(item.handle);
        std::optional<Bytes> bytes;
        try {
            // One byte above the limit is enough for the session to refuse the file by its size.
            bytes = read_file(*path, session::kMaxFileBytes + 1);
            // A copy is kept so input_format can sniff the bytes when the session refuses them.
            last_read_ = *bytes;
        } catch (const Error& e) {
            last_error_ = e;
        } catch (const std::bad_alloc&) {
            last_error_ = Error(std::string(session::kOutOfMemory), "read: " + path->string() + ": not enough memory");
        }
        if (!bytes) {
            done(std::nullopt);
            return;
        }
        // The name the user wrote is preferred; the path is used only when the item has no name.
        done(session::ReadFile{item.name.value_or(path->string()), std::move(*bytes), item.handle});
    };
    h.read_failure = [this](const session::FileItem&) -> std::optional<session::Reason> {
        // Only a missing file and memory get a reason here. Any other error gives nullopt and
        // leaves the reason to the session.
        if (!last_error_) return std::nullopt;
        if (last_error_->code() == "io/not-found") return session::Reason::missing;
        if (last_error_->code() == session::kOutOfMemory) return session::Reason::memory;
        return std::nullopt;
    };
    // The suggested name and the third argument are ignored. The write always goes to target_,
    // which Job::write sets first.
    h.save_as = [this](const std::string&, const Bytes& bytes, std::string_view,
                       std::function<void(std::optional<session::SaveAsAnswer>)> done) {
        try {
            write_file_atomically(target_, bytes);
        } catch (const Error& e) {
            last_error_ = e;
            done(std::nullopt);
            return;
        } catch (const std::bad_alloc&) {
            last_error_ = Error(std::string(session::kOutOfMemory), "write: " + target_.string() + ": not enough memory");
            done(std::nullopt);
            return;
        }
        done(session::SaveAsAnswer{session::SaveAsAnswer::Outcome::written, target_.string(),
                                   std::make_shared<const fs::path>(target_)});
    };
    return h;
}

}  // namespace oru::cli
