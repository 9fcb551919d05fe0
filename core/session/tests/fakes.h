/*
 * Fake format modules for the session tests, kept small enough to steer from a test. make_doc and
 * FakeAdapter::open build shared Doc records, and doc_of reads them back. zip_entry builds the one
 * ZIP header the sniffer reads, which docx_file and odt_file wrap. FakeAdapter::open turns marker
 * words in the bytes into the failures a real reader throws; otherwise it takes the text after
 * "BODY:". FakeAdapter::save writes that text back in the same file shape and records each call
 * for the test to inspect.
 */
#pragma once
// Small stand-ins for the format modules and the device: documents are plain records compared by
// identity, "files" are byte strings that the real sniffer recognises.
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"
#include "session/ports.h"

namespace fakes {

using namespace oru::session;

struct Doc {
    std::string text;
    Format format = Format::docx;
    // Only writer_phrases is read here, by FakeAdapter::save; tests fill these lists to choose
    // what each writer reports.
    std::vector<std::string> md_losses;       // keys the Markdown writer reports
    std::vector<std::string> writer_phrases;  // phrases the DOCX/ODT writer reports
    std::vector<std::string> convert_losses;  // keys the copy conversion reports
};

struct Source {
    std::string bytes;
};

// An unchecked cast: it is valid only for Documents made by make_doc or FakeAdapter::open.
inline std::shared_ptr<const Doc> doc_of(const Document& d) { return std::static_pointer_cast<const Doc>(d); }

inline Document make_doc(std::string text, Format f = Format::docx) {
    auto d = std::make_shared<Doc>();
    d->text = std::move(text);
    d->format = f;
    return d;
}

// A ZIP local header whose first entry is `name` followed by `data`.
inline std::string zip_entry(const std::string& name, const std::string& data, std::size_t extra = 0) {
    // Four signature bytes plus 22 zero bytes put the name length at offset 26, the extra length
    // at 28 and the name at 30, where odf_text_kind looks. The zero bytes leave method and sizes
    // at 0.
    std::string h = "PK\x03\x04";
    h += std::string(22, '\0');
    h += static_cast<char>(name.size() & 0xFF);
    h += static_cast<char>(name.size() >> 8);
    h += static_cast<char>(extra & 0xFF);
    h += static_cast<char>(extra >> 8);
    return h + name + std::string(extra, 'x') + data;
}
// The first entry is not "mimetype", so sniff goes on to find "word/document.xml" in the bytes and
// answers docx.
inline std::string docx_file(const std::string& body) { return zip_entry("[Content_Types].xml", "word/document.xml BODY:" + body); }
// The stored size is 0, so odf_text_kind returns document without comparing the whole type, and
// the " BODY:" after it does no harm.
inline std::string odt_file(const std::string& body) {
    return zip_entry("mimetype", "application/vnd.oasis.opendocument.text BODY:" + body);
}

class FakeAdapter : public Adapter {
public:
    explicit FakeAdapter(Format f) : kind_(f) {}
    Format kind() const override { return kind_; }
    // Markers are tested in this order, so "BROKEN" wins over the others. The odf code maps to
    // Reason::encrypted, and bad_alloc stands for running out of memory.
    Opened open(oru::ByteView bytes, std::string_view) override {
        std::string s(oru::as_chars(bytes));
        if (s.find("BROKEN") != std::string::npos) throw oru::Error("docx/missing-body", "docx.read: no body");
        if (s.find("WEIRD") != std::string::npos) throw std::runtime_error("not ours");
        if (s.find("HUGE") != std::string::npos) throw std::bad_alloc();
        if (s.find("LOCKED") != std::string::npos) throw oru::Error("odf/parse-error/encrypted", "pkg: content.xml is encrypted");
        auto at = s.find("BODY:");
        auto d = std::make_shared<Doc>();
        d->format = kind_;
        d->text = at == std::string::npos ? "" : s.substr(at + 5);
        return {d, std::make_shared<Source>(Source{s})};
    }
    Saved save(const Document& doc, const Origin& origin, const SaveOptions& options) override {
        // Counted and recorded before the throws below, so a test can see that a failing save was
        // attempted.
        ++saves;
        last_options = options;
        last_origin = origin;
        if (doc_of(doc)->text.find("UNWRITABLE") != std::string::npos)
            throw oru::Error("format/edit-unsupported", "docx.write: cannot");
        if (doc_of(doc)->text.find("HUGE") != std::string::npos) throw std::bad_alloc();
        std::string body = doc_of(doc)->text;
        std::string bytes = kind_ == Format::odt ? odt_file(body) : docx_file(body);
        // The writer's losses are the phrases the test put on the document.
        return {oru::to_bytes(bytes), doc_of(doc)->writer_phrases};
    }
    Format kind_;
    int saves = 0;
    SaveOptions last_options;
    Origin last_origin;
};

}  // namespace fakes
