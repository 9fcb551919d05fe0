/*
 * Tests read_document and write_document against small hand-built documents. Reading uses a blank
 * with a header, an empty footer, a note, three styles and a language, to show what the result
 * keeps and drops. Writing is checked through the bytes written and the ordered list of loss keys
 * and counts. The last test decodes files with the codec, reads and writes them through a blank
 * with an empty header and footer, and expects the same bytes and no losses.
 */
#include "text/document.h"

#include <gtest/gtest.h>

#include "model/node.h"

namespace {

using namespace oru::model;
using oru::text::Encoding;
using oru::text::Eol;
using oru::text::read_document;
using oru::text::write_document;

// A paragraph's inlines as text: tab breaks as "→", other breaks as "↵", pictures "▣", islands "◆".
std::u16string shown(const Block& p) {
    std::u16string out;
    for (const auto& in : p.inlines) {
        // Any inline that is not text, a break or a picture shows as ◆.
        if (in->type == InlineType::Text) out += in->text;
        else if (in->type == InlineType::Break) out += in->kind == "tab" ? u"→" : u"↵";
        else if (in->type == InlineType::Image) out += u"▣";
        else out += u"◆";
    }
    return out;
}

// The note lets the read test show that notes are dropped; the body paragraph is what
// read_document replaces.
DocPtr blank() {
    DocumentOptions o;
    o.format = "docx";
    o.body = {paragraph_node({.id = "b1", .inlines = {text_node(u"blank body")}})};
    o.headers = {{"rId1", {paragraph_node({.id = "h1", .inlines = {text_node(u"header")}})}}};
    o.footers = {{"rId2", {paragraph_node({.id = "f1"})}}};
    o.notes = {{"1", {paragraph_node({.id = "n1", .inlines = {text_node(u"note")}})}}};
    o.styles = {{"Normal", Value::object({{"name", "Normal"}, {"kind", "paragraph"}})},
                {"Heading1", Value::object({{"name", "heading 1"}, {"kind", "paragraph"}, {"outline", 1}})},
                {"Quote", Value::object({{"name", "Quote"}, {"kind", "paragraph"}})}};
    o.lang = "fr-FR";
    return create_document(std::move(o));
}

TEST(TextRead, MakesOneParagraphPerLine) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> paragraphs;
    };
    // A CRLF is one break and a lone CR another. A final break adds no paragraph, so the count is
    // breaks plus one, minus one if the text ends in a break: \n\n gives 2+1-1 = 2, empty text 0+1
    // = 1.
    const Case cases[] = {
        {"lines and tabs", u"a\tb\r\n\tc\t\nd", {u"a→b", u"→c→", u"d"}},
        {"final line break adds no paragraph", u"x\n", {u"x"}},
        {"two line feeds are two empty paragraphs", u"\n\n", {u"", u""}},
        {"empty text is one empty paragraph", u"", {u""}},
        {"bare carriage returns", u"a\rb\r\rc", {u"a", u"b", u"", u"c"}},
        {"only tabs", u"\t\t", {u"→→"}},
    };
    auto b = blank();
    for (const auto& c : cases) {
        auto doc = read_document(c.text, *b);
        ASSERT_EQ(doc->stories.body.size(), c.paragraphs.size()) << c.name;
        for (std::size_t i = 0; i < c.paragraphs.size(); ++i) {
            const auto& p = *doc->stories.body[i];
            // Ids run t1, t2, ... in body order, whatever ids the blank's body had.
            EXPECT_EQ(p.id, "t" + std::to_string(i + 1)) << c.name;
            EXPECT_TRUE(shown(p) == c.paragraphs[i]) << c.name << " paragraph " << i;
            EXPECT_FALSE(p.style.has_value());
            EXPECT_EQ(p.props.size(), 0u);
            for (const auto& in : p.inlines) {
                EXPECT_EQ(in->marks.size(), 0u);
                // Tabs become breaks between text runs and no empty text run is left, so \t\t is
                // two breaks and nothing else.
                if (in->type == InlineType::Text) {
                    EXPECT_FALSE(in->text.empty()) << c.name;
                }
            }
        }
    }
}

TEST(TextRead, KeepsTheBlanksFrameButNotItsNotes) {
    auto b = blank();
    auto doc = read_document(u"hello", *b);
    EXPECT_EQ(doc->format, "docx");
    EXPECT_EQ(doc->lang, "fr-FR");
    EXPECT_EQ(doc->styles.size(), 3u);
    ASSERT_EQ(doc->stories.headers.size(), 1u);
    // The header's records are the blank's very records.
    EXPECT_EQ((*doc->stories.headers.find("rId1"))[0], (*b->stories.headers.find("rId1"))[0]);
    EXPECT_EQ(doc->stories.footers.size(), 1u);
    EXPECT_TRUE(doc->stories.notes.empty());
    EXPECT_TRUE(doc->stories.boxes.empty());
    EXPECT_EQ(doc->sections.size(), b->sections.size());
}

std::string bytes_text(const oru::Bytes& b) { return std::string(b.begin(), b.end()); }

// Entries in record order with key and count; comparing whole vectors makes that order part of
// each check.
std::vector<std::pair<std::string, int>> losses_of(const oru::losses::LossRecord& r) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& e : r.entries()) out.emplace_back(e.key, e.n);
    return out;
}

// Only body, headers, sections and the blank's styles are set; the table test's losses show that
// the default sections give no page loss.
DocPtr doc_with(std::vector<BlockPtr> body, std::vector<std::pair<std::string, std::vector<BlockPtr>>> headers = {},
                std::optional<std::vector<SectionPtr>> sections = std::nullopt) {
    auto b = blank();
    DocumentOptions o;
    o.body = std::move(body);
    o.headers = std::move(headers);
    o.sections = std::move(sections);
    for (const auto& e : b->styles) o.styles.push_back(e);
    return create_document(std::move(o));
}

CellPtr cell(const std::string& id, std::vector<BlockPtr> blocks) { return cell_node({.id = id, .blocks = BlockList(std::move(blocks))}); }
BlockPtr para(const std::string& id, std::u16string text) { return paragraph_node({.id = id, .inlines = {text_node(std::move(text))}}); }

TEST(TextWrite, WritesTablesAsTabSeparatedRows) {
    auto grid = table_node({.id = "tb", .rows = {
        row_node({.id = "r1", .cells = {cell("c1", {para("p1", u"a")}), cell("c2", {para("p2", u"b")})}}),
        row_node({.id = "r2", .cells = {cell("c3", {para("p3", u"c"), para("p4", u""), para("p5", u"d")}),
                                        cell("c4", {para("p6", u"e")})}}),
    }});
    auto framed = table_node({.id = "tf", .rows = {row_node({.id = "r3", .cells = {cell("c5", {para("p7", u"one"), para("p8", u"two")})}})}});
    // The grid writes one line per row with tab-separated cells and a cell's paragraphs joined by
    // a space, skipping the empty one, so c, empty, d gives "c d". The one-cell table writes its
    // paragraphs as separate lines. Of the two tables only one is counted, and every line, the
    // last too, ends with the end of line.
    auto w = write_document(*doc_with({grid, framed}), {Encoding::utf8, Eol::lf});
    EXPECT_EQ(bytes_text(w.bytes), "a\tb\nc d\te\none\ntwo\n");
    EXPECT_EQ(losses_of(w.losses), (std::vector<std::pair<std::string, int>>{{"table", 1}}));
}

TEST(TextWrite, CountsWhatTextCannotKeep) {
    Value bold = Value::object({{"bold", true}});
    auto body = std::vector<BlockPtr>{
        paragraph_node({.id = "p1", .inlines = {text_node(u"a", bold), text_node(u"b"), text_node(u"c", bold)}}),
        paragraph_node({.id = "p2", .style = "Heading1", .inlines = {text_node(u"Title")}}),
        paragraph_node({.id = "p3", .style = "Quote", .inlines = {text_node(u"q", bold)}}),
        paragraph_node({.id = "p4", .style = "Normal", .inlines = {text_node(u"n")}}),
        paragraph_node({.id = "p5", .props = Value::object({{"align", "center"}}), .list = ListRef{"1", 0},
                        .inlines = {text_node(u"x"), break_node("page"), text_node(u"y"), break_node("line"), text_node(u"z"),
                                    break_node("tab"), image_node({.id = "i1", .asset = "a1"}),
                                    island_node({.id = "s1", .kind = "field", .label = "PAGE"})}}),
        block_island_node({.id = "bi", .kind = "chart", .label = "Chart"}),
    };
    // formatting: two bold runs, a heading, a defined style, one more bold run (p4's "Normal" is not
    // counted).
    auto w = write_document(*doc_with(body), {Encoding::utf8, Eol::crlf});
    // Page and line breaks both end a line, the tab stays a tab, and the picture, the field and
    // the block island write nothing. Each lost kind is counted, islands under island. and their
    // kind, and line breaks not at all.
    EXPECT_EQ(bytes_text(w.bytes), "abc\r\nTitle\r\nq\r\nn\r\nx\r\ny\r\nz\t\r\n");
    EXPECT_EQ(losses_of(w.losses), (std::vector<std::pair<std::string, int>>{
                                       {"formatting", 5}, {"list", 1}, {"paragraphLayout", 1}, {"pageBreak", 1},
                                       {"image", 1}, {"island.field", 1}, {"island.chart", 1}}));
}

TEST(TextWrite, ReportsHeadersPageSettingsAndEncoding) {
    auto headers = std::vector<std::pair<std::string, std::vector<BlockPtr>>>{
        {"rId1", {para("h1", u"head")}}, {"rId2", {paragraph_node({.id = "h2"})}}, {"rId3", {para("h3", u"x")}}};
    auto plain = write_document(*doc_with({para("p1", u"caf\u00E9 \u20AC")}, headers), {Encoding::windows1252, Eol::crlf});
    EXPECT_EQ(bytes_text(plain.bytes), "caf\xE9 \x80\r\n");
    EXPECT_EQ(losses_of(plain.losses), (std::vector<std::pair<std::string, int>>{{"headers", 2}}));

    // The arrow has no windows-1252 byte, so the text is written as UTF-8 and one encoding loss is
    // recorded.
    auto arrow = write_document(*doc_with({para("p1", u"\u2192")}), {Encoding::windows1252, Eol::crlf});
    EXPECT_EQ(bytes_text(arrow.bytes), "\xE2\x86\x92\r\n");
    EXPECT_EQ(losses_of(arrow.losses), (std::vector<std::pair<std::string, int>>{{"encoding", 1}}));

    // An A4 page in twips with 1417 on all four sides gives no loss, and the header distance does
    // not matter. A Letter size or a 1440 left margin each give one page loss.
    auto a4 = std::make_shared<const Section>(Section{"s1", std::nullopt, Value::object({
        {"pageSize", Value::object({{"w", 11906}, {"h", 16838}})},
        {"pageMargin", Value::object({{"top", 1417}, {"right", 1417}, {"bottom", 1417}, {"left", 1417}, {"header", 708}})}})});
    auto letter = std::make_shared<const Section>(Section{"s1", std::nullopt, Value::object({
        {"pageSize", Value::object({{"w", 12240}, {"h", 15840}})}})});
    auto margin = std::make_shared<const Section>(Section{"s1", std::nullopt, Value::object({
        {"pageMargin", Value::object({{"left", 1440}})}})});
    EXPECT_TRUE(write_document(*doc_with({para("p1", u"x")}, {}, std::vector<SectionPtr>{a4}), {Encoding::utf8, Eol::lf}).losses.empty());
    for (const auto& s : {letter, margin}) {
        auto w = write_document(*doc_with({para("p1", u"x")}, {}, std::vector<SectionPtr>{s}), {Encoding::utf8, Eol::lf});
        EXPECT_EQ(losses_of(w.losses), (std::vector<std::pair<std::string, int>>{{"page", 1}}));
    }
    auto second = std::make_shared<const Section>(Section{"s2", std::string("p2"), Value::empty_object()});
    // A second section, even with no settings, makes one page loss, not one per section.
    auto two = write_document(*doc_with({para("p1", u"x"), para("p2", u"y")}, {}, std::vector<SectionPtr>{a4, second}),
                              {Encoding::utf8, Eol::lf});
    EXPECT_EQ(losses_of(two.losses), (std::vector<std::pair<std::string, int>>{{"page", 1}}));
}

// A text file opened and saved without edits comes back byte for byte.
TEST(TextDocument, ReadThenWriteGivesTheFileBack) {
    // Covers crlf with an empty line, lf only, windows-1252 with cr, and a UTF-8 mark. The empty
    // header and footer below count as holding nothing, so no losses are recorded.
    const std::string files[] = {"one\r\ntwo\tcols\r\n\r\nfour\r\n", "lf\nonly\n", "caf\xE9\rcr\r",
                                 "\xEF\xBB\xBF" "mark\r\n"};
    // A blank as new documents have it: an empty header and footer.
    DocumentOptions o;
    o.body = {paragraph_node({.id = "b1"})};
    o.headers = {{"rId1", {paragraph_node({.id = "h1"})}}};
    o.footers = {{"rId2", {paragraph_node({.id = "f1"})}}};
    auto b = create_document(std::move(o));
    for (const auto& f : files) {
        auto d = oru::text::decode(oru::Bytes(f.begin(), f.end()));
        ASSERT_TRUE(d.has_value()) << f;
        auto doc = read_document(d->text, *b);
        auto w = write_document(*doc, d->description);
        EXPECT_EQ(bytes_text(w.bytes), f);
        EXPECT_TRUE(w.losses.empty()) << f;
    }
}

}  // namespace
