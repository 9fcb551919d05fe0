// The compressor as a stream: pending chunks are coded when final or when 64 KiB are waiting, with
// the last 32 KiB already coded as the window that matches may reach into.
#include <algorithm>

#include "deflate/codec_error.h"
#include "deflate/compress.h"
#include "deflate/deflate.h"

namespace oru::deflate {
namespace {
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kTrigger = 65536;
}  // namespace

struct DeflateStream::State {
    CompressParams params;
    OnData ondata;
    Bytes window;
    Bytes pending;
    BitWriter writer;  // carries the partial last byte between steps
    bool done = false;

    void step(bool final) {
        Bytes all;
        all.reserve(window.size() + pending.size());
        all.insert(all.end(), window.begin(), window.end());
        all.insert(all.end(), pending.begin(), pending.end());
        std::size_t start = window.size();
        compressStep(writer, all, start, params, final);
        Bytes out = final ? writer.finish() : writer.takeWholeBytes();
        std::size_t keep = std::min(kWindow, all.size());
        window.assign(all.end() - static_cast<std::ptrdiff_t>(keep), all.end());
        pending.clear();
        if (!out.empty() || final) ondata(out, final);
    }
};

DeflateStream::DeflateStream(const DeflateOptions& options, OnData ondata) : s_(std::make_unique<State>()) {
    s_->params = normalise(options);
    s_->ondata = std::move(ondata);
    ByteView dict = options.dictionary;
    if (dict.size() > kWindow) dict = dict.subspan(dict.size() - kWindow);
    s_->window.assign(dict.begin(), dict.end());
}
DeflateStream::~DeflateStream() = default;

void DeflateStream::push(ByteView chunk, bool final) {
    State& s = *s_;
    if (!s.ondata) fail(ErrNo::NoHandler);
    if (s.done) fail(ErrNo::StreamEnd);
    s.pending.insert(s.pending.end(), chunk.begin(), chunk.end());
    if (final) s.done = true;
    if (final || s.pending.size() >= kTrigger) s.step(final);
}

void DeflateStream::flush() {
    State& s = *s_;
    if (!s.ondata) fail(ErrNo::NoHandler);
    if (s.done) fail(ErrNo::StreamEnd);
    s.step(false);
}

}  // namespace oru::deflate
