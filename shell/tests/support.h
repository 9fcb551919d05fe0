/*
 * Shared test helpers. TempDir makes a random folder under the system temp path and deletes it on
 * destruction. DiagCapture installs a sink that records diagnostic lines and restores the previous
 * sink when destroyed. MemoryAssets Brotli-compresses given files into one blob and exposes an
 * AssetTable whose pointer refers into that object's own storage.
 */
#pragma once
// Test helpers: a temporary folder, a capture of the diagnostic lines, and an asset table made
// in memory with the same compression as the build step.
#include <brotli/encode.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/assets.h"
#include "platform/diag.h"

namespace oru::shell::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random_device values joined into the name make a clash between test folders
        // unlikely.
        path_ = std::filesystem::temp_directory_path() / ("oru-shell-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // Owner permissions are added back first, so a test that removed them still gets its
        // folder deleted. Errors go to ec so the destructor does not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    // Creates any missing parent folders, writes bytes unchanged (overwriting any old file), and
    // returns the full path.
    std::filesystem::path write(const std::string& rel, const std::string& text) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

private:
    std::filesystem::path path_;
};

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects the diagnostic lines while it lives.
class DiagCapture {
public:
    DiagCapture() {
        // set_diag_sink returns the previous sink, which the destructor puts back. The lambda
        // captures this, so the object must stay where it was made.
        old_ = set_diag_sink([this](const std::string& line) { lines.push_back(line); });
    }
    ~DiagCapture() { set_diag_sink(std::move(old_)); }
    std::vector<std::string> lines;

private:
    DiagSink old_;
};

// An asset table over files given as (path, content).
class MemoryAssets {
public:
    explicit MemoryAssets(std::vector<std::pair<std::string, std::string>> files, std::string boot = "/*boot*/") {
        paths_.reserve(files.size());
        for (auto& [path, raw] : files) {
            // The buffer is sized to Brotli's worst case plus 16. On return, n holds the actual
            // compressed length.
            std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
            std::size_t n = out.size();
            BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                  reinterpret_cast<const uint8_t*>(raw.data()), &n, reinterpret_cast<uint8_t*>(out.data()));
            paths_.push_back(path);
            // Each entry holds the file's offset in the blob, its compressed length and its
            // original length; the path is filled in below.
            entries_.push_back({{}, blob_.size(), n, raw.size()});
            blob_.append(out.data(), n);
        }
        for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].path = paths_[i];
        boot_ = std::move(boot);
        // The blob's pointer is taken only after this final append, so later growth cannot
        // invalidate it. table stays valid only while this object lives and is not copied.
        blob_.push_back('\0');
        table.files = entries_;
        table.blob = reinterpret_cast<const std::uint8_t*>(blob_.data());
        table.boot_script = boot_;
    }
    AssetTable table;

private:
    std::vector<std::string> paths_;
    std::vector<EmbeddedFile> entries_;
    std::string blob_, boot_;
};

}  // namespace oru::shell::test
