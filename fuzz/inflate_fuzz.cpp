// Inflate of arbitrary bytes: the one-shot decoder with a growing buffer and with a caller's buffer,
// and the stream decoder fed in small chunks, must agree and fail only with codec errors.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/error.h"
#include "deflate/deflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru;
    if (size < 1) return 0;
    const unsigned chunk = (data[0] & 15) + 1;
    ByteView in(data + 1, size - 1);
    deflate::InflateOptions o;
    o.maxOutput = 1 << 22;

    bool oneShotOk = false;
    Bytes oneShot;
    try {
        oneShot = deflate::inflateSync(in, o);
        oneShotOk = true;
    } catch (const Error&) {
    }

    // The same into a caller's buffer of the one-shot size must give the same bytes.
    if (oneShotOk) {
        Bytes buf(oneShot.size());
        std::size_t n = deflate::inflateSync(in, buf, o);
        if (n != oneShot.size() || std::memcmp(buf.data(), oneShot.data(), n) != 0) std::abort();
    }

    // The stream decoder fed in chunks ends the same way.
    Bytes streamed;
    bool streamOk = false;
    try {
        deflate::InflateStreamOptions so;
        so.maxOutput = o.maxOutput;
        deflate::InflateStream s(so, [&](ByteView b, bool) { streamed.insert(streamed.end(), b.begin(), b.end()); });
        for (std::size_t i = 0; i < in.size(); i += chunk) {
            std::size_t n = std::min<std::size_t>(chunk, in.size() - i);
            s.push(in.subspan(i, n), false);
            if (s.ended()) break;
        }
        s.push({}, true);
        streamOk = true;
    } catch (const Error&) {
    }
    if (in.empty()) return 0;  // one-shot answers empty input with an empty result, a stream with EEOF
    if (oneShotOk != streamOk) std::abort();
    if (oneShotOk && streamed != oneShot) std::abort();
    return 0;
}
