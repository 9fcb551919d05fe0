// The session driven over the real format table with the DOCX and ODT adapters: files of each
// format open by their bytes, save back in their format, copies go from DOCX to ODT and back
// keeping text, lists, tables and pictures, the losses question decides whether a file is written,
// and adapter refusals reach the user with their code. Skipped where this build lacks an adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "docx/tests/fixture.h"
#include "formats/tests/rich_document.h"
#include "formats/figures.h"
#include "formats/wiring.h"
#include "i18n/messages.h"
#include "model/node.h"
#include "odf/package.h"
#include "odt/tests/fixture.h"
#include "session/session.h"

namespace {

using namespace oru::session;
using oru::Bytes;
using oru::formats::model_of;
using oru::model::Value;

// Copies the characters as they are, with no encoding step, so escaped bytes in the tests reach
// the session unchanged.
Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A session over the built-in formats; save as and copies keep what they write, questions are
// answered with `answer` and remembered.
struct Fixture {
    // The editor's document: the session reads it through editor.doc and replaces it through
    // editor.load.
    Document current;
    // Every save as and copy appends here, so the last entry is the latest file written.
    std::vector<std::pair<std::string, Bytes>> written;  // proposed name, bytes
    // Every report the session makes, in order; tests print the first code when a step fails.
    std::vector<Failure> failures;
    // Every question asked, kept so tests can count them and read their wording.
    std::vector<Question> questions;
    // Passed to every question's callback; tests set "cancel" to see what refusing does.
    std::string answer = "save";
    // Counts host reads; a file declared too large must be refused before any read.
    int reads = 0;
    oru::i18n::Messages messages;  // English
    // Declared last so that members are initialized before it, since ports() builds callbacks that
    // use them through this.
    Session session{ports()};

    // Each port answers at once through its callback, so a session call finishes before it
    // returns.
    SessionPorts ports() {
        SessionPorts p;
        p.formats = oru::formats::builtin_formats();
        // A fixed clock, so every save sees the same time.
        p.now = [] { return std::string("2026-12-13T20:00:00.000Z"); };
        p.editor.doc = [this] { return current; };
        p.editor.load = [this](const Document& d, const History&) { current = d; };
        p.ui.t = translate_with(messages);
        p.ui.report = [this](const Failure& f) { failures.push_back(f); };
        // Records the question, then answers it with the fixture's current answer.
        p.ui.ask = [this](const Question& q, std::function<void(const std::string&)> done) {
            questions.push_back(q);
            done(answer);
        };
        // Answers with no file, so an item can only open when it is refused before this is
        // reached.
        p.host.read = [this](const FileItem&, std::function<void(std::optional<ReadFile>)> done) {
            ++reads;
            done(std::nullopt);
        };
        // Records the proposed name and bytes, then reports the file written under that same name.
        p.host.save_as = [this](const std::string& name, const Bytes& b, std::string_view,
                                std::function<void(std::optional<SaveAsAnswer>)> done) {
            written.emplace_back(name, b);
            done(SaveAsAnswer{SaveAsAnswer::Outcome::written, name, nullptr});
        };
        return p;
    }

    // ok is read after the call returns; it holds the result only because these ports make the
    // session call back before returning.
    bool open(Bytes bytes, std::string name) {
        bool ok = false;
        session.open_bytes(std::move(bytes), name, nullptr, false, [&](bool r) { ok = r; });
        return ok;
    }
    bool save_as() {
        bool ok = false;
        session.save_as([&](bool r) { ok = r; });
        return ok;
    }
    bool copy(Format f) {
        bool ok = false;
        session.save_copy(f, [&](bool r) { ok = r; });
        return ok;
    }
    oru::model::DocPtr doc() const { return model_of(current); }
    // One string per paragraph in document order, table cells included.
    std::vector<std::string> lines() const { return oru::formats::paragraph_lines(*doc()); }
};

// Wraps the given body XML in a document part and a DOCX package.
Bytes docx_fixture(const std::string& body) { return oru::docx::test::makeDocx(oru::docx::test::documentXml(body)); }

// Builds an ODT package whose content body is the given XML.
Bytes odt_fixture(const std::string& body) {
    oru::test::Fixture f;
    f.body = body;
    return oru::test::package(f);
}

// The format is chosen by content, the base follows from it, and the opened document keeps an
// origin.
TEST(SessionFormats, EachFormatOpensByItsBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        Format format;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"report.docx", docx_fixture("<w:p><w:r><w:t>Hello DOCX</w:t></w:r></w:p>"), Format::docx, {"Hello DOCX"}},
        {"report.odt", odt_fixture("<text:p>Hello ODT</text:p>"), Format::odt, {"Hello ODT"}},
        // The bytes decide, not the name.
        {"notes.txt", docx_fixture("<w:p><w:r><w:t>really DOCX</w:t></w:r></w:p>"), Format::docx, {"really DOCX"}},
        {"a.txt", bytes_of("plain\ntext\n"), Format::txt, {"plain", "text"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.open(c.bytes, c.name)) << (f.failures.empty() ? "" : f.failures[0].code.value_or(""));
        EXPECT_EQ(f.session.format(), c.format);
        // Text files are read into the blank DOCX, so only ODT has an ODT base.
        EXPECT_EQ(f.session.state().base, c.format == Format::odt ? Format::odt : Format::docx);
        EXPECT_TRUE(f.session.origin());
        EXPECT_EQ(f.lines(), c.lines);
    }
}

// A text file is read into the blank DOCX, so the blank's styles and sections come along with the
// text.
TEST(SessionFormats, TextIsReadIntoTheBlankDocxOpenedByItsAdapter) {
    Fixture f;
    ASSERT_TRUE(f.open(bytes_of("one\ntwo\n"), "notes.txt"));
    auto doc = f.doc();
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"one", "two"}));
    for (const char* id : {"Normal", "Heading1", "Heading6", "Hyperlink"}) EXPECT_TRUE(doc->styles.contains(id)) << id;
    EXPECT_EQ(doc->styles.find("Heading3")->get("outline"), Value(3));
    // The page width the blank DOCX carries.
    EXPECT_EQ(doc->sections[0]->props.get("pageSize").get("w"), Value(11906));
    // Saved as DOCX copy, the text document is a real package that opens again.
    ASSERT_TRUE(f.copy(Format::docx));
    ASSERT_EQ(f.written.size(), 1u);
    EXPECT_EQ(f.written[0].first, "notes.docx");
    Fixture g;
    ASSERT_TRUE(g.open(f.written[0].second, "notes.docx"));
    EXPECT_EQ(g.session.format(), Format::docx);
    EXPECT_EQ(g.lines(), (std::vector<std::string>{"one", "two"}));
}

// A new document holds one empty paragraph, and the model's format string is format_name of the
// chosen format.
TEST(SessionFormats, NewDocumentsOfBothFormats) {
    for (Format format : {Format::docx, Format::odt}) {
        Fixture f;
        bool ok = false;
        f.session.new_document(format, [&](bool r) { ok = r; });
        ASSERT_TRUE(ok) << format_name(format) << (f.failures.empty() ? "" : " " + f.failures[0].code.value_or(""));
        EXPECT_EQ(f.session.format(), format);
        EXPECT_TRUE(f.session.state().is_new);
        EXPECT_EQ(f.lines(), (std::vector<std::string>{""}));
        EXPECT_EQ(f.doc()->format, format_name(format));
    }
}

// An ODF package also holding word/document.xml and named .docx still opens as ODT; the package
// decides.
TEST(SessionFormats, SniffingEdgeCases) {
    // An ODF package that also holds word/document.xml is ODT.
    oru::odf::Package pkg = oru::odf::package::empty(oru::odf::CT::ODT);
    oru::test::Fixture fx;
    fx.body = "<text:p>Still ODT</text:p>";
    oru::odf::package::setPart(pkg, "content.xml", bytes_of(oru::test::contentXml(fx)), oru::odf::CT::XML);
    oru::odf::package::setPart(pkg, "word/document.xml", bytes_of("<w:document/>"), oru::odf::CT::XML);
    Fixture f;
    ASSERT_TRUE(f.open(oru::odf::package::write(pkg), "odd.docx"));
    EXPECT_EQ(f.session.format(), Format::odt);
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"Still ODT"}));

    // Over 100 MiB: refused before sniffing, and an item that declares it is not even read.
    Fixture big;
    // 104857601 is 100 × 1048576 + 1, one byte over the limit, so the size check fails before any
    // sniffing.
    EXPECT_FALSE(big.open(Bytes(104857601, 'a'), "big.txt"));
    ASSERT_EQ(big.failures.size(), 1u);
    EXPECT_EQ(big.failures[0].reason, Reason::size);
    bool opened = true;
    // The declared 150,000,000 bytes exceed 104,857,600, so the item is refused from its
    // declaration alone and reads stays 0.
    big.session.open_item(FileItem{"huge.docx", 150u * 1000 * 1000, nullptr}, [&](bool r) { opened = r; });
    EXPECT_FALSE(opened);
    EXPECT_EQ(big.reads, 0);
    ASSERT_EQ(big.failures.size(), 2u);
    EXPECT_EQ(big.failures[1].reason, Reason::size);
}

// Each case opens as text, records its encoding and end of line, yields the same UTF-8 lines, and
// saves back to exactly the bytes it came from.
TEST(SessionFormats, TextFilesInEachEncoding) {
    struct Case {
        std::string bytes;
        TextFile file;
    };
    // The UTF-16 cases give the length 20 explicitly, because their embedded NULs would otherwise
    // end the string early; 2 mark bytes plus 9 two-byte characters make 20.
    const Case cases[] = {
        {"caf\xC3\xA9\r\nbar\r\n", {"utf-8", "\r\n"}},
        {"\xEF\xBB\xBF" "caf\xC3\xA9\nbar\n", {"utf-8-bom", "\n"}},
        {std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\n\0b\0a\0r\0\n\0", 20), {"utf-16le", "\n"}},
        {std::string("\xFE\xFF\0c\0a\0f\0\xE9\0\r\0b\0a\0r\0\r", 20), {"utf-16be", "\r"}},
        {"caf\xE9\nbar\n", {"windows-1252", "\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.encoding);
        Fixture f;
        ASSERT_TRUE(f.open(bytes_of(c.bytes), "menu.txt"));
        EXPECT_EQ(f.session.format(), Format::txt);
        EXPECT_EQ(f.session.state().file, c.file);
        // The Windows-1252 byte E9 and the UTF-8 pair C3 A9 both come out as the same UTF-8 line.
        EXPECT_EQ(f.lines(), (std::vector<std::string>{"caf\xC3\xA9", "bar"}));
        ASSERT_TRUE(f.save_as());
        EXPECT_EQ(f.written.back().second, bytes_of(c.bytes));
    }
}

// An edited DOCX or ODT saves under its own name and format, and the file reopens with the edit.
TEST(SessionFormats, SavesInTheSameFormatOpenAgain) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a.docx", docx_fixture("<w:p><w:r><w:t>first</w:t></w:r></w:p><w:p><w:r><w:t>second</w:t></w:r></w:p>"), {"first", "second"}},
        {"a.odt", odt_fixture("<text:p>first</text:p><text:p>second</text:p>"), {"first", "second"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.open(c.bytes, c.name));
        Format format = f.session.format();
        // An edit: a third paragraph.
        auto doc = f.doc();
        auto body = doc->stories.body.to_vector();
        body.push_back(oru::model::paragraph_node({.id = "added", .inlines = {oru::model::text_node(u"third")}}));
        // Rebuilds the document with format, sections, styles, lists and source copied over, so
        // only the body differs from what was opened.
        oru::model::DocumentOptions o;
        o.format = doc->format;
        o.body = body;
        o.sections = doc->sections;
        for (const auto& [k, v] : doc->styles) o.styles.emplace_back(k, v);
        for (const auto& [k, v] : doc->lists) o.lists.emplace_back(k, v);
        o.source = doc->source;
        f.current = oru::model::create_document(std::move(o));
        // The session sees current differ from what it last loaded or saved; after the save it is
        // clean again.
        EXPECT_TRUE(f.session.dirty());
        ASSERT_TRUE(f.save_as()) << (f.failures.empty() ? "" : f.failures[0].code.value_or(""));
        EXPECT_FALSE(f.session.dirty());
        EXPECT_EQ(f.written.back().first, c.name);
        Fixture g;
        ASSERT_TRUE(g.open(f.written.back().second, c.name));
        EXPECT_EQ(g.session.format(), format);
        auto expected = c.lines;
        expected.push_back("third");
        EXPECT_EQ(g.lines(), expected);
    }
}

// Checks the rich document's content however a format renamed its ids: styles and lists are found
// through the ids the opened document uses.
void expect_rich_content(const Fixture& f, const std::string& step) {
    SCOPED_TRACE(step);
    auto doc = f.doc();
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"Title", "first item", "second item", "A1", "B1", "A2", "B2", "see ", "styled"}));
    auto figures = oru::formats::figures(*doc);
    EXPECT_EQ(figures.tables, 1u);
    EXPECT_EQ(figures.pictures, 1u);
    auto body = doc->stories.body.to_vector();
    // Six top-level blocks: heading, two list paragraphs, the table counted once, the picture
    // paragraph, and the styled paragraph.
    ASSERT_EQ(body.size(), 6u);
    auto heading = body[0];
    ASSERT_TRUE(heading->style);
    EXPECT_EQ(doc->styles.find(*heading->style)->get("outline"), Value(1));
    ASSERT_TRUE(body[1]->list && body[2]->list);
    // Both items still share one list, so numbering continues from the first to the second.
    EXPECT_EQ(body[1]->list->listId, body[2]->list->listId);
    const Value* list = doc->lists.find(body[1]->list->listId);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->get("kind"), Value("number"));
    // The picture is the last inline of the fifth block, after the "see " text.
    const auto& image = *body[4]->inlines.back();
    ASSERT_EQ(image.type, oru::model::InlineType::Image);
    const auto* asset = doc->assets.find(image.asset);
    ASSERT_TRUE(asset);
    EXPECT_EQ(*(*asset)->bytes, oru::formats::testing::png());
}

// Once the first copy has dropped the field and the Fancy style, DOCX to ODT and back loses
// nothing more, so any further question fails the test.
TEST(SessionFormats, CopiesFromDocxToOdtAndBackKeepTheContent) {
    // The DOCX file: the rich document copied onto the blank DOCX.
    Fixture start;
    // adopt gives the session a document with no file behind it; current gives the editor the same
    // content.
    start.session.adopt(oru::formats::testing::rich_document());
    start.current = oru::formats::testing::rich_document();
    ASSERT_TRUE(start.copy(Format::docx)) << (start.failures.empty() ? "" : start.failures[0].code.value_or(""));
    ASSERT_EQ(start.questions.size(), 1u);
    // The style's display name appears between curly quotation marks, written here as UTF-8
    // escapes.
    EXPECT_NE(start.questions[0].message.find("\xE2\x80\x9C" "Fancy Text\xE2\x80\x9D"), std::string::npos) << start.questions[0].message;
    EXPECT_NE(start.questions[0].message.find("fields (1)"), std::string::npos) << start.questions[0].message;
    // A copy kept despite losses records them in the session state.
    ASSERT_TRUE(start.session.state().losses);

    Fixture docx;
    ASSERT_TRUE(docx.open(start.written.back().second, "rich.docx"));
    EXPECT_EQ(docx.session.format(), Format::docx);
    expect_rich_content(docx, "opened DOCX");

    ASSERT_TRUE(docx.copy(Format::odt)) << (docx.failures.empty() ? "" : docx.failures[0].code.value_or(""));
    // The copy's name comes from the opened name with the target's extension.
    EXPECT_EQ(docx.written.back().first, "rich.odt");
    for (const auto& q : docx.questions) ADD_FAILURE() << "unexpected losses: " << q.message;
    Fixture odt;
    ASSERT_TRUE(odt.open(docx.written.back().second, "rich.odt"));
    EXPECT_EQ(odt.session.format(), Format::odt);
    expect_rich_content(odt, "ODT copy");

    ASSERT_TRUE(odt.copy(Format::docx)) << (odt.failures.empty() ? "" : odt.failures[0].code.value_or(""));
    for (const auto& q : odt.questions) ADD_FAILURE() << "unexpected losses: " << q.message;
    Fixture back;
    ASSERT_TRUE(back.open(odt.written.back().second, "rich.docx"));
    expect_rich_content(back, "DOCX copy of the ODT copy");
}

// With "save" the file is written and the session is clean; with "cancel" nothing is written, the
// result is false and the edit stays dirty.
TEST(SessionFormats, TheLossesQuestionDecidesWhetherTheFileIsWritten) {
    for (const char* answer : {"save", "cancel"}) {
        SCOPED_TRACE(answer);
        Fixture f;
        f.answer = answer;
        ASSERT_TRUE(f.open(bytes_of("plain\n"), "notes.txt"));
        // The editor made the paragraph a heading, which plain text cannot mark.
        auto doc = f.doc();
        auto p = doc->stories.body.to_vector().front();
        oru::model::DocumentOptions o;
        // Keeps the paragraph's id and inlines but gives it a heading style, which counts as one
        // formatting loss for text.
        o.body = {oru::model::paragraph_node({.id = p->id, .style = "Heading1", .inlines = p->inlines})};
        o.sections = doc->sections;
        for (const auto& [k, v] : doc->styles) o.styles.emplace_back(k, v);
        o.source = doc->source;
        f.current = oru::model::create_document(std::move(o));
        bool saved = f.save_as();
        ASSERT_EQ(f.questions.size(), 1u);
        EXPECT_NE(f.questions[0].message.find("formatting (1)"), std::string::npos) << f.questions[0].message;
        EXPECT_EQ(saved, std::string(answer) == "save");
        EXPECT_EQ(f.written.size(), saved ? 1u : 0u);
        EXPECT_EQ(f.session.dirty(), !saved);

        // A copy in a package format asks in its own words.
        Fixture c;
        c.answer = answer;
        c.session.adopt(oru::formats::testing::rich_document());
        c.current = oru::formats::testing::rich_document();
        bool copied = c.copy(Format::docx);
        ASSERT_EQ(c.questions.size(), 1u);
        // rfind at position 0 tests that the message starts with this text.
        EXPECT_EQ(c.questions[0].message.rfind("Saving a copy as DOCX will not keep: ", 0), 0u) << c.questions[0].message;
        EXPECT_EQ(copied, std::string(answer) == "save");
        EXPECT_EQ(c.written.size(), copied ? 1u : 0u);
        // Losses are recorded only when the copy was actually written.
        EXPECT_EQ(c.session.state().losses.has_value(), copied);
    }
}

// Damaged packages fail with Reason::damaged, the file's name, and a code whose prefix names the
// module that refused them; afterwards the session holds no document.
TEST(SessionFormats, RefusalsReachTheUserWithTheirCode) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* area;  // the code's area
    };
    const Case cases[] = {
        {"broken.docx", docx_fixture("<w:p><w:r><w:t>never closed"), "docx/"},
        {"broken.odt", odt_fixture("<text:p>never closed"), "odf/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EXPECT_FALSE(f.open(c.bytes, c.name));
        ASSERT_EQ(f.failures.size(), 1u);
        EXPECT_EQ(f.failures[0].reason, Reason::damaged);
        EXPECT_EQ(f.failures[0].name, std::optional<std::string>(c.name));
        ASSERT_TRUE(f.failures[0].code);
        // rfind at position 0 checks the code's prefix: "docx/" or "odf/".
        EXPECT_EQ(f.failures[0].code->rfind(c.area, 0), 0u) << *f.failures[0].code;
        EXPECT_FALSE(f.session.has());
    }
    // A document without a file behind it cannot be saved in place.
    Fixture f;
    // A document adopted without a file has no origin to save against, so save as fails with
    // format/no-origin and writes nothing.
    f.session.adopt(oru::formats::testing::rich_document());
    f.current = oru::formats::testing::rich_document();
    EXPECT_FALSE(f.save_as());
    ASSERT_EQ(f.failures.size(), 1u);
    EXPECT_EQ(f.failures[0].reason, Reason::unsaveable);
    EXPECT_EQ(f.failures[0].code, std::optional<std::string>("format/no-origin"));
    EXPECT_TRUE(f.written.empty());
}

}  // namespace
