/*
 * Builds the session's format table. DOCX and ODT go through one adapter template over their
 * modules, while text, Markdown and conversion go through lambdas. These turn session documents
 * into model documents with model_of, call the text, mddoc or convert modules, and hand back bytes
 * and losses. The session's text-file record (an encoding name plus an end-of-line string) is
 * mapped to and from the text module's description. Writing text or Markdown and converting each
 * add the document's macro projects to the losses.
 */
#include "formats/wiring.h"

#include <string>

#include "base/error.h"
#include "base/utf.h"
#include "formats/blank.h"
#include "formats/convert.h"
#include "formats/macros.h"
#include "text/codec.h"
#include "text/document.h"
#include "mddoc/mddoc.h"
#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"

namespace oru::formats {

namespace {

using session::Format;

// Gives the end of line as UTF-8, the form the session's TextFile stores, such as "\r\n".
std::string eol_text(text::Eol e) { return utf16_to_utf8(text::eol_chars(e)); }

// Throws text/bad-request for an unknown encoding name or for an end of line other than CR LF, LF
// or CR; for example "\n\r" matches none of the three.
text::TextFileDescription description_of(const session::TextFile& file) {
    auto encoding = text::encoding_from_name(file.encoding);
    if (!encoding) throw Error("text/bad-request", "text: unknown encoding " + file.encoding);
    for (text::Eol e : {text::Eol::crlf, text::Eol::lf, text::Eol::cr})
        if (eol_text(e) == file.eol) return {*encoding, e};
    throw Error("text/bad-request", "text: the end of line must be CR LF, LF or CR");
}

// Macros stay with their package: a copy in another format (or as text) leaves them out.
void add_macro_loss(const model::Document& doc, session::LossRecord& losses) {
    // Adds nothing when there are no projects; for example two projects add "macros" with count 2.
    if (std::size_t n = macro_projects(doc)) losses.add("macros", static_cast<int>(n));
}

// The session's save options in the adapters' terms (their option records have the same shape).
template <typename Options>
Options options_for(const session::SaveOptions& given) {
    // Comment ranges travel type-erased; when present they are cast back to a CommentRangeMap and
    // copied, otherwise the adapter's default is kept.
    Options o;
    o.now = given.now;
    o.userName = given.user_name;
    o.author = given.author;
    if (given.comment_ranges) o.ranges = *std::static_pointer_cast<const CommentRangeMap>(given.comment_ranges);
    return o;
}

// The DOCX and ODT adapters have one shape: open(bytes, name, options) -> { doc, origin, report }
// and save(doc, origin, options) -> { bytes, losses }.
template <Format Kind, typename Origin, typename OpenOptions, typename SaveOptions, auto Open, auto Save>
class PackageAdapter final : public session::Adapter {
public:
    Format kind() const override { return Kind; }
    session::Opened open(ByteView bytes, std::string_view name) override {
        auto opened = Open(bytes, name, OpenOptions{});
        // Passes the opened document and the count of macro projects found in its origin's read
        // package to note_macros.
        note_macros(*opened.doc, macro_projects(*opened.origin->read));
        return {opened.doc, opened.origin};
    }
    session::Saved save(const session::Document& doc, const session::Origin& origin,
                        const session::SaveOptions& options) override {
        // The session hands the origin back type-erased; it is cast to the Origin type this
        // adapter returned from open.
        auto saved = Save(*model_of(doc), *std::static_pointer_cast<const Origin>(origin), options_for<SaveOptions>(options));
        return {std::move(saved.bytes), std::move(saved.losses)};
    }
};

using DocxAdapter = PackageAdapter<Format::docx, docxdoc::Origin, docxdoc::OpenOptions, docxdoc::SaveOptions,
                                   &docxdoc::open, &docxdoc::save>;
using OdtAdapter = PackageAdapter<Format::odt, odtdoc::Origin, odtdoc::OpenOptions, odtdoc::SaveOptions,
                                  &odtdoc::open, &odtdoc::save>;

}  // namespace

std::unique_ptr<session::Adapter> make_adapter(Format kind) {
    switch (kind) {
    case Format::docx: return std::make_unique<DocxAdapter>();
    case Format::odt: return std::make_unique<OdtAdapter>();
    default: return nullptr;  // the session reports "format/unsupported"
    }
}

session::Formats builtin_formats() {
    session::Formats f;
    f.make_adapter = make_adapter;
    // Returns nullopt when the bytes cannot be decoded. Otherwise returns the UTF-8 text with the
    // detected encoding's name and end of line.
    f.decode_text = [](ByteView bytes) -> std::optional<session::Decoded> {
        auto d = text::decode(bytes);
        if (!d) return std::nullopt;
        return session::Decoded{utf16_to_utf8(d->text),
                                {std::string(text::encoding_name(d->description.encoding)), eol_text(d->description.eol)}};
    };
    f.encode_text = [](std::string_view s, const session::TextFile& file) {
        auto e = text::encode(utf8_to_utf16(s), description_of(file));
        // fell_back from the encoder is passed on to the session unchanged.
        return session::Encoded{std::move(e.bytes), e.fell_back};
    };
    // The text is read into the given blank, so the result has the blank's styles and sections.
    f.read_text = [](std::string_view s, const session::Document& blank) -> session::Document {
        return text::read_document(utf8_to_utf16(s), *model_of(blank));
    };
    f.write_text = [](const session::Document& doc, const session::TextFile& file) {
        auto w = text::write_document(*model_of(doc), description_of(file));
        add_macro_loss(*model_of(doc), w.losses);
        return session::TextWritten{std::move(w.bytes), std::move(w.losses)};
    };
    f.read_markdown = [](std::string_view s, const session::Document& blank) -> session::MarkdownRead {
        auto r = mddoc::read(s, *model_of(blank));
        return {r.doc, std::move(r.losses)};
    };
    f.write_markdown = [](const session::Document& doc) -> session::MarkdownWritten {
        auto w = mddoc::write(*model_of(doc));
        add_macro_loss(*model_of(doc), w.losses);
        return {std::move(w.text), std::move(w.losses)};
    };
    f.blank_docx = [](std::string_view now) { return blank_docx(now); };
    f.blank_odt = [] { return blank_odt(); };
    // The target format is ignored; the blank given decides what the document is converted onto.
    f.convert = [](const session::Document& doc, Format, const session::Document& blank) -> session::Converted {
        auto c = convert(*model_of(doc), *model_of(blank));
        add_macro_loss(*model_of(doc), c.losses);
        return {c.doc, std::move(c.losses)};
    };
    // Any format string other than "odt" counts as DOCX, text and Markdown documents included.
    f.format_of = [](const session::Document& doc) { return model_of(doc)->format == "odt" ? Format::odt : Format::docx; };
    return f;
}

}  // namespace oru::formats
