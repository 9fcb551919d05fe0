#include "formats/wiring.h"

#include <string>

#include "base/error.h"
#include "base/utf.h"
#include "formats/blank.h"
#include "text/codec.h"
#include "text/document.h"
#ifdef ORU_HAVE_MDDOC
#include "mddoc/mddoc.h"
#endif

namespace oru::formats {

namespace {

using session::Format;

[[noreturn]] void unsupported(std::string_view what) {
    throw Error("format/unsupported", std::string(what) + ": not built into this version");
}

std::string eol_text(text::Eol e) { return utf16_to_utf8(text::eol_chars(e)); }

text::TextFileDescription description_of(const session::TextFile& file) {
    auto encoding = text::encoding_from_name(file.encoding);
    if (!encoding) throw Error("text/bad-request", "text: unknown encoding " + file.encoding);
    for (text::Eol e : {text::Eol::crlf, text::Eol::lf, text::Eol::cr})
        if (eol_text(e) == file.eol) return {*encoding, e};
    throw Error("text/bad-request", "text: the end of line must be CR LF, LF or CR");
}

// What the interim blank opens to: it has no package behind it yet.
struct BlankOrigin {};

class InterimDocxAdapter final : public session::Adapter {
public:
    Format kind() const override { return Format::docx; }
    session::Opened open(ByteView bytes, std::string_view) override {
        if (!bytes.empty()) unsupported("docx.read");
        static const auto origin = std::make_shared<const BlankOrigin>();
        return {default_blank(), origin};
    }
    session::Saved save(const session::Document&, const session::Origin&, const session::SaveOptions&) override {
        unsupported("docx.write");
    }
};

}  // namespace

bool markdown_available() {
#ifdef ORU_HAVE_MDDOC
    return true;
#else
    return false;
#endif
}

bool readable(Format f) {
    switch (f) {
    case Format::txt: return true;
    case Format::md: return markdown_available();
    case Format::docx:
    case Format::odt: return false;
    }
    return false;
}

std::unique_ptr<session::Adapter> interim_docx_adapter() { return std::make_unique<InterimDocxAdapter>(); }

session::Formats builtin_formats() {
    session::Formats f;
    f.make_adapter = [](Format kind) -> std::unique_ptr<session::Adapter> {
        if (kind == Format::docx) return interim_docx_adapter();
        return nullptr;  // the session reports "format/unsupported"
    };
    f.decode_text = [](ByteView bytes) -> std::optional<session::Decoded> {
        auto d = text::decode(bytes);
        if (!d) return std::nullopt;
        return session::Decoded{utf16_to_utf8(d->text),
                                {std::string(text::encoding_name(d->description.encoding)), eol_text(d->description.eol)}};
    };
    f.encode_text = [](std::string_view s, const session::TextFile& file) {
        auto e = text::encode(utf8_to_utf16(s), description_of(file));
        return session::Encoded{std::move(e.bytes), e.fell_back};
    };
    f.read_text = [](std::string_view s, const session::Document& blank) -> session::Document {
        return text::read_document(utf8_to_utf16(s), *model_of(blank));
    };
    f.write_text = [](const session::Document& doc, const session::TextFile& file) {
        auto w = text::write_document(*model_of(doc), description_of(file));
        return session::TextWritten{std::move(w.bytes), std::move(w.losses)};
    };
    f.read_markdown = [](std::string_view s, const session::Document& blank) -> session::MarkdownRead {
#ifdef ORU_HAVE_MDDOC
        auto r = mddoc::read(s, *model_of(blank));
        return {r.doc, std::move(r.losses)};
#else
        (void)s, (void)blank;
        unsupported("md.read");
#endif
    };
    f.write_markdown = [](const session::Document& doc) -> session::MarkdownWritten {
#ifdef ORU_HAVE_MDDOC
        auto w = mddoc::write(*model_of(doc));
        return {std::move(w.text), std::move(w.losses)};
#else
        (void)doc;
        unsupported("md.write");
#endif
    };
    // The blank DOCX writer does not exist yet: the interim DOCX adapter opens these empty bytes as
    // the default blank document.
    f.blank_docx = [](std::string_view) { return Bytes{}; };
    f.blank_odt = []() -> Bytes { unsupported("odt.blank"); };
    f.convert = [](const session::Document&, Format target, const session::Document&) -> session::Converted {
        unsupported(target == Format::odt ? "odt.convert" : "docx.convert");
    };
    f.format_of = [](const session::Document& doc) { return model_of(doc)->format == "odt" ? Format::odt : Format::docx; };
    return f;
}

}  // namespace oru::formats
