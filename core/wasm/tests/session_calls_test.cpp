// The session's open as the page drives it: a file's name and bytes in, a document handle out
// that the document calls work on, or the session's reason in the asked language with a code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/blank.h"
#include "formats/wiring.h"
#include "json/json.h"
#include "session/tests/compound_file_fixture.h"
#include "wasm/dispatch.h"
#include "zip/zip.h"

namespace {

using oru::bridge::dispatch;
using oru::json::parse_json;
using oru::json::Value;

// Converts between bytes and strings, for building archives and envelopes from literals.
std::string text_of(const oru::Bytes& b) { return std::string(b.begin(), b.end()); }
oru::Bytes bytes_of(std::string_view s) { return oru::Bytes(s.begin(), s.end()); }

// A session.open request is the JSON header, a line feed, then the file's raw bytes.
std::string envelope(const std::string& header, const std::string& bytes) { return header + "\n" + bytes; }

// extra is spliced raw after the name, so it must begin with a comma, as in ,"locale":"fr".
std::string open_header(const std::string& name, const std::string& extra = "") {
    return R"({"name":)" + oru::json_quote(name) + extra + "}";
}

// Dispatches a call expected to succeed, naming the call and its error bytes otherwise.
Value ok(const char* call, const std::string& in) {
    auto r = dispatch(call, in);
    EXPECT_TRUE(r.ok) << call << ": " << r.bytes;
    return parse_json(r.bytes);
}

// Dispatches a call expected to fail and parses its error JSON.
Value refused(const char* call, const std::string& in) {
    auto r = dispatch(call, in);
    EXPECT_FALSE(r.ok) << call << " was expected to fail: " << r.bytes;
    return parse_json(r.bytes);
}

// All the text of a document's body, paragraphs joined by line feeds.
std::string body_text(std::int64_t handle) {
    // Reads the document back through doc.json. A block without an inlines array, such as a table,
    // still adds a line feed but no text, and only text inlines count.
    Value doc = ok("doc.json", R"({"handle":)" + std::to_string(handle) + "}");
    std::string out;
    for (const Value& block : doc.get("stories").get("body").as_array()) {
        if (!out.empty()) out += '\n';
        const Value inlines = block.get("inlines");
        if (!inlines.is_array()) continue;
        for (const Value& in : inlines.as_array())
            if (in.get("type").is_string() && in.get("type").as_string() == "text") out += in.get("text").as_string();
    }
    return out;
}

// Builds an archive with default options from name and content pairs, giving the session packages
// to sniff.
std::string zip_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    oru::zip::FileMap files;
    for (const auto& [name, data] : entries) files.push_back(oru::zip::FileEntry::file(name, bytes_of(data)));
    return text_of(oru::zip::zipSync(files));
}

struct Opens {
    const char* name;
    std::string bytes;
    const char* format;
    const char* text;  // the body's text, or nullptr when not checked
};

// CR LF splits text into paragraphs joined here by a line feed. A name without extension and an
// empty file still open as text, Markdown markup drops to its text, and a DOCX named .txt opens as
// DOCX. Each handle is released so the table of open documents does not grow from case to case.
TEST(SessionCalls, OpensEachFormatByItsBytes) {
    const std::vector<Opens> cases = {
        {"notes.txt", "Hello\r\nworld", "txt", "Hello\nworld"},
        {"readme", "no extension", "txt", "no extension"},
        {"notes.txt", "", "txt", ""},
        {"a.md", "# Title\n\nSome *text*.\n", "md", "Title\nSome text."},
        {"report.docx", text_of(oru::formats::blank_docx("2026-01-02T03:04:05.000Z")), "docx", ""},
        {"report.odt", text_of(oru::formats::blank_odt()), "odt", ""},
        // The bytes decide, not the name.
        {"notes.txt", text_of(oru::formats::blank_docx("2026-01-02T03:04:05.000Z")), "docx", ""},
    };
    for (const Opens& c : cases) {
        SCOPED_TRACE(c.name + std::string(" as ") + c.format);
        Value r = ok("session.open", envelope(open_header(c.name), c.bytes));
        EXPECT_EQ(r.get("format").as_string(), c.format);
        ASSERT_TRUE(r.get("handle").is_integer());
        if (c.text) EXPECT_EQ(body_text(r.get("handle").as_int()), c.text);
        EXPECT_TRUE(ok("doc.release", R"({"handle":)" + std::to_string(r.get("handle").as_int()) + "}").get("released").as_bool());
    }
}

TEST(SessionCalls, HandlesAreDistinctAndWorkWithTheDocumentCalls) {
    // Two opens get different handles, each bound to its own text.
    Value a = ok("session.open", envelope(open_header("a.txt"), "one"));
    Value b = ok("session.open", envelope(open_header("b.txt"), "two"));
    ASSERT_NE(a.get("handle").as_int(), b.get("handle").as_int());
    EXPECT_EQ(body_text(a.get("handle").as_int()), "one");
    EXPECT_EQ(body_text(b.get("handle").as_int()), "two");
    ok("doc.release", R"({"handle":)" + std::to_string(a.get("handle").as_int()) + "}");
    // A released handle is gone; the other stays.
    EXPECT_EQ(refused("doc.json", R"({"handle":)" + std::to_string(a.get("handle").as_int()) + "}").get("code").as_string(),
              "bridge/unknown-handle");
    EXPECT_EQ(body_text(b.get("handle").as_int()), "two");
    ok("doc.release", R"({"handle":)" + std::to_string(b.get("handle").as_int()) + "}");
}

TEST(SessionCalls, MarkdownOpenLossesComeAsRecordsAndTexts) {
    // The HTML block and the thematic break each become a loss record with a key and a count n,
    // plus a readable text in the asked locale. The French open's text only has to differ from the
    // English one.
    Value r = ok("session.open", envelope(open_header("a.md", R"(,"locale":"en")"), "<div>raw</div>\n\n---\n\ntext\n"));
    const Value losses = r.get("losses");
    ASSERT_EQ(losses.size(), 2u) << oru::json::write_json(losses);
    EXPECT_EQ(losses.as_array()[0].get("key").as_string(), "html");
    EXPECT_EQ(losses.as_array()[0].get("n").as_number(), 1);
    EXPECT_EQ(losses.as_array()[1].get("key").as_string(), "rule");
    ASSERT_EQ(r.get("texts").size(), 2u);
    EXPECT_EQ(r.get("texts").as_array()[0].as_string(), "raw HTML (1)");
    EXPECT_EQ(r.get("texts").as_array()[1].as_string(), "horizontal rules (1)");
    Value fr = ok("session.open", envelope(open_header("a.md", R"(,"locale":"fr")"), "<div>raw</div>\n"));
    EXPECT_NE(fr.get("texts").as_array()[0].as_string(), "raw HTML (1)");
    // A text file has none.
    Value txt = ok("session.open", envelope(open_header("a.txt"), "<div>raw</div>"));
    EXPECT_EQ(txt.get("losses").size(), 0u);
    EXPECT_EQ(txt.get("texts").size(), 0u);
}

struct Refusal {
    const char* what;
    std::string header;
    std::string bytes;
    const char* code;     // exact, or a prefix ending with '/'
    const char* message;  // English
};

TEST(SessionCalls, RefusalsCarryTheReasonAndACode) {
    // A package with a content-types part and a cut-off document.xml, which is expected to fail as
    // a damaged document rather than as an unknown package.
    const std::string damaged_docx = zip_of({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document"}});
    // The declared size 157286400 is 150 × 1048576, over the 100 MB limit, and is refused with
    // session/size although the bytes are empty, so the size check comes before the emptiness
    // check. A header without a name reports the file as Untitled.
    const std::vector<Refusal> cases = {
        {"empty package", open_header("report.docx"), "", "session/empty", "“report.docx” is empty."},
        {"legacy Word", open_header("old.doc"), fakes::compound_file({u"WordDocument", u"1Table"}), "session/legacy",
         "“old.doc” is an old Word document (.doc): save it as DOCX in Word first."},
        {"password", open_header("secret.docx"), fakes::compound_file({u"EncryptionInfo", u"EncryptedPackage"}),
         "session/encrypted", "“secret.docx” is protected by a password: it cannot be opened here."},
        {"RTF", open_header("letter.docx"), "{\\rtf1 hello}", "session/rtf",
         "“letter.docx” is an RTF file: ORU Writer opens DOCX and ODT documents."},
        {"not a ZIP named .docx", open_header("x.docx"), "plain words", "session/unknown", "“x.docx” is not a DOCX or ODT document."},
        {"a ZIP that is neither", open_header("x.zip"), zip_of({{"a.txt", "a"}}), "session/package",
         "“x.zip” is neither a DOCX nor an ODT document."},
        {"declared too large", open_header("big.docx", R"(,"size":157286400)"), "", "session/size",
         "“big.docx” is larger than 100 MB."},
        {"damaged DOCX", open_header("broken.docx"), damaged_docx, "/", "“broken.docx” could not be read: it may be damaged."},
        {"no name", R"({})", "", "session/empty", "“Untitled” is empty."},
    };
    // Messages are compared in full, curly quotes included.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        Value e = refused("session.open", envelope(c.header, c.bytes));
        const std::string code = e.get("code").as_string();
        // A code ending in '/' only requires a slash somewhere in the returned code, so the
        // damaged DOCX may fail with any area's code.
        if (std::string(c.code).back() == '/') EXPECT_NE(code.find('/'), std::string::npos) << code;
        else EXPECT_EQ(code, c.code);
        EXPECT_EQ(e.get("message").as_string(), c.message);
    }
}

// The same empty file with locale fr keeps its code but words the message in French, with
// non-breaking spaces inside the guillemets.
TEST(SessionCalls, ReasonsFollowTheAskedLanguage) {
    Value e = refused("session.open", envelope(open_header("report.docx", R"(,"locale":"fr")"), ""));
    EXPECT_EQ(e.get("code").as_string(), "session/empty");
    EXPECT_EQ(e.get("message").as_string(), "«\u00a0report.docx\u00a0» est vide.");
}

// The right-to-left override U+202E in the name must not reach the message as is, so it cannot
// reorder the text shown.
TEST(SessionCalls, ControlCharactersInTheNameAreShownNotObeyed) {
    Value e = refused("session.open", envelope(open_header("a\u202Excod.docx"), ""));
    EXPECT_EQ(e.get("message").as_string().find("\u202E"), std::string::npos) << e.get("message").as_string();
}

// session.blank makes a document in either format with a single body block, readable through
// doc.json and released afterwards.
TEST(SessionCalls, BlankDocumentsOfBothFormats) {
    for (const char* format : {"docx", "odt"}) {
        SCOPED_TRACE(format);
        Value r = ok("session.blank", std::string(R"({"format":")") + format + "\"}");
        EXPECT_EQ(r.get("format").as_string(), format);
        Value doc = ok("doc.json", R"({"handle":)" + std::to_string(r.get("handle").as_int()) + "}");
        EXPECT_EQ(doc.get("stories").get("body").size(), 1u);
        ok("doc.release", R"({"handle":)" + std::to_string(r.get("handle").as_int()) + "}");
    }
}

// Each request is malformed in its envelope or header: no line break, a non-object header, a name,
// size or locale of the wrong type, an unsupported or missing format, or a non-object body. Every
// one must fail with bridge/bad-input or a json/ code.
TEST(SessionCalls, MalformedRequests) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"session.open", "no header line"},
        {"session.open", "[1]\nbytes"},
        {"session.open", R"({"name":5})" "\nbytes"},
        {"session.open", R"({"name":"a.txt","size":"big"})" "\nbytes"},
        {"session.open", R"({"name":"a.txt","locale":7})" "\nbytes"},
        {"session.blank", R"({"format":"md"})"},
        {"session.blank", R"({})"},
        {"session.blank", "[]"},
    };
    for (const auto& [call, in] : cases) {
        SCOPED_TRACE(in);
        Value e = refused(call, in);
        const std::string code = e.get("code").as_string();
        EXPECT_TRUE(code == "bridge/bad-input" || code.starts_with("json/")) << code;
    }
}

}  // namespace
