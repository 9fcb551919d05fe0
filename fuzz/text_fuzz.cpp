// Bytes of any file offered as plain text: decoding refuses or succeeds, never crashes. What it
// accepts must encode back to the very same bytes when its line breaks are all of the kind found
// first, and never needs the UTF-8 fallback.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/codec.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool uniform_breaks(std::u16string_view t, oru::text::Eol eol) {
    if (eol == oru::text::Eol::lf) return true;  // written as it is
    for (std::size_t i = 0; i < t.size(); ++i) {
        bool crlf = t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n';
        if (crlf) {
            if (eol != oru::text::Eol::crlf) return false;
            ++i;
        } else if (t[i] == u'\r' || t[i] == u'\n') {
            if (eol != (t[i] == u'\r' ? oru::text::Eol::cr : oru::text::Eol::lf)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    oru::ByteView bytes(data, size);
    auto d = oru::text::decode(bytes);
    if (!d) return 0;
    auto e = oru::text::encode(d->text, d->description);
    check(!e.fell_back);
    if (uniform_breaks(d->text, d->description.eol))
        check(e.bytes.size() == size && (size == 0 || std::equal(e.bytes.begin(), e.bytes.end(), data)));
    auto again = oru::text::decode(e.bytes);
    check(again.has_value() && again->description.encoding == d->description.encoding);
    return 0;
}
