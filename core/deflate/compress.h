#pragma once
// One compression step: codes all[start, end) as blocks (matches may reach back into all[0, start),
// a dictionary or a stream's window), the last block final when `final` is set.
#include "deflate/bit_writer.h"
#include "deflate/deflate.h"

namespace oru::deflate {

struct CompressParams {
    int level = 6;
    bool lazy = false;
    std::optional<int> mem;
};

CompressParams normalise(const DeflateOptions& options);

void compressStep(BitWriter& out, ByteView all, std::size_t start, const CompressParams& params, bool final);

}  // namespace oru::deflate
