// The plain text codec for the page:
//   text.decode   file bytes -> { "text", "encoding", "eol" } or null when the file is refused
//   text.encode   { "text", "encoding", "eol" } -> one byte (1 when Windows-1252 could not hold
//                 the text and UTF-8 was written instead, else 0), then the file's bytes
#include "base/error.h"
#include "base/utf.h"
#include "model/json.h"
#include "text/codec.h"
#include "wasm/dispatch.h"

namespace oru::bridge {
namespace {

std::string eol_text(text::Eol e) { return utf16_to_utf8(text::eol_chars(e)); }

Registration decode("text.decode", [](std::string_view in) -> std::string {
    auto d = text::decode(as_bytes(in));
    if (!d) return "null";
    return "{\"text\":" + json_quote(utf16_to_utf8(d->text)) + ",\"encoding\":" +
           json_quote(text::encoding_name(d->description.encoding)) + ",\"eol\":" +
           json_quote(eol_text(d->description.eol)) + "}";
});

Registration encode("text.encode", [](std::string_view in) {
    model::Value v = model::parse_json(in);
    const model::Value* t = v.find("text");
    const model::Value* enc = v.find("encoding");
    const model::Value* eol = v.find("eol");
    if (!t || !t->is_string() || !enc || !eol)
        throw Error("text/bad-request", "text.encode: expected { text, encoding, eol }");
    auto encoding = text::encoding_from_name(enc->as_string());
    if (!encoding) throw Error("text/bad-request", "text.encode: unknown encoding " + enc->as_string());
    std::optional<text::Eol> ending;
    for (text::Eol e : {text::Eol::crlf, text::Eol::lf, text::Eol::cr})
        if (eol_text(e) == eol->as_string()) ending = e;
    if (!ending) throw Error("text/bad-request", "text.encode: the end of line must be CR LF, LF or CR");
    auto out = text::encode(utf8_to_utf16(t->as_string()), {*encoding, *ending});
    std::string bytes(1, out.fell_back ? '\1' : '\0');
    bytes.append(out.bytes.begin(), out.bytes.end());
    return bytes;
});

}  // namespace
}  // namespace oru::bridge
