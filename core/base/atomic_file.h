#pragma once
// Writing a file so that a failure never damages what was there: the bytes go to a new file in
// the same folder, are flushed to disk, and only then renamed over the target (then the folder is
// flushed too, so the rename itself survives a crash). Readers see the old file or the new one,
// never a part. A symbolic link at the target is replaced, not followed.
#include <filesystem>
#include <string>

#include "base/bytes.h"

namespace oru::cli {

// The steps of a write, for tests that make one of them fail.
enum class WriteStep { create_temp, write, sync, rename, none };

// Writes `bytes` to `target` atomically. Throws oru::Error with code "io/write-failed" (message
// naming the file and the system's reason) and leaves no temporary file behind on failure.
void write_file_atomically(const std::filesystem::path& target, ByteView bytes,
                           WriteStep fail_at = WriteStep::none);

// Reads a whole regular file, refusing anything larger than max_bytes before reading it
// ("io/too-large") and anything that is not a regular file ("io/not-a-file").
Bytes read_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

}  // namespace oru::cli
