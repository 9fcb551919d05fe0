#pragma once
// Writing a file so that a failure never damages what was there: the bytes go to a new file in
// the same folder, are flushed to disk, and only then renamed over the target (then the folder is
// flushed too, so the rename itself survives a crash). Readers see the old file or the new one,
// never a part. A symbolic link at the target is replaced, not followed; anything else that is
// not a regular file (a device, a FIFO, a folder, a socket) is refused, never replaced.
//
// The temporary file has a short name of its own, ".oru.<process id>.<random>.tmp", so that a
// target whose name is as long as the file system allows still has one beside it. A writer killed
// before its rename leaves it behind: the next write into that folder removes such leftovers once
// the process that made them is gone or they are an hour old, and only files of its own user.
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/bytes.h"

namespace oru {

// The steps of a write, for tests that make one of them fail; at `kill` the process is killed
// after the temporary file is written and before the rename, as a crash would.
enum class WriteStep { create_temp, write, sync, rename, kill, none };

// Writes `bytes` to `target` atomically. Throws oru::Error with code "io/not-a-file" when the
// target exists and is neither a regular file nor a symbolic link, else "io/write-failed" (the
// message naming the file and the system's reason); no temporary file is left behind on failure.
void write_file_atomically(const std::filesystem::path& target, ByteView bytes,
                           WriteStep fail_at = WriteStep::none);

// Removes the leftovers of killed writers from the folder (see above); done once per folder and
// process by write_file_atomically. Returns how many were removed.
int remove_stale_temporaries(const std::filesystem::path& folder);

// Reads a whole regular file, refusing anything larger than max_bytes before reading it
// ("io/too-large"), anything that is not a regular file ("io/not-a-file") and a name with no file
// behind it ("io/not-found").
Bytes read_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

}  // namespace oru
