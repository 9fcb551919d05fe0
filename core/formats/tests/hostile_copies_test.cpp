// Copies of crafted documents through the real format table: lists nested far past the levels a
// list style has must give an ODT that opens again, and what a copy cannot carry (content embedded
// as a chunk of another format, macros) is reported as a loss, in both languages, and counted as
// kept content while the document stays in its own format.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "docx/tests/fixture.h"
#include "formats/figures.h"
#include "formats/wiring.h"
#include "i18n/messages.h"
#include "model/node.h"
#include "odf/package.h"
#include "odt/tests/fixture.h"
#include "session/losses.h"
#include "session/ui.h"

namespace {

using namespace oru::session;
using oru::Bytes;
using oru::formats::model_of;
using oru::docx::test::ExtraPart;

// The bytes of a string as they are, for XML and HTML parts.
Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A DOCX package around the given body XML, plus any extra parts.
Bytes docx_of(const std::string& body, const std::vector<ExtraPart>& extra = {}) {
    return oru::docx::test::makeDocx(oru::docx::test::documentXml(body), extra);
}

// One list paragraph at level ilvl of numbering num_id, its text naming the level.
std::string list_paragraph(const std::string& ilvl, const std::string& num_id = "1") {
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + ilvl + "\"/><w:numId w:val=\"" + num_id +
           "\"/></w:numPr></w:pPr><w:r><w:t>level " + ilvl + "</w:t></w:r></w:p>";
}

// Bundles the built-in format table with the open, blank and copy steps the tests repeat.
struct Table {
    Formats formats = oru::formats::builtin_formats();

    Opened open(Format f, const Bytes& bytes) { return formats.make_adapter(f)->open(bytes, ""); }
    Opened blank(Format f) {
        // Each call opens a fresh blank, so copies never share a target.
        return open(f, f == Format::odt ? formats.blank_odt() : formats.blank_docx("2026-12-13T20:00:00Z"));
    }
    // The copy in the other package format, written and opened again.
    struct Copy {
        LossRecord losses;
        Opened reopened;
    };
    // Converts onto a fresh blank of the target format, saves with that blank's origin and reopens
    // the bytes; only the conversion's losses are returned, not the save's.
    Copy copy(const Opened& source, Format to) {
        Opened target = blank(to);
        Converted c = formats.convert(source.doc, to, target.doc);
        Saved saved = formats.make_adapter(to)->save(c.doc, target.origin, SaveOptions{});
        return {std::move(c.losses), open(to, saved.bytes)};
    }
};

// The list levels of the body's paragraphs, in order.
std::vector<std::int64_t> levels_of(const oru::model::Document& doc) {
    std::vector<std::int64_t> out;
    for (const auto& b : doc.stories.body)
        if (b->is_paragraph() && b->list) out.push_back(b->list->level);
    return out;
}

std::vector<std::string> keys_of(const LossRecord& r) {
    std::vector<std::string> out;
    for (const auto& e : r.entries()) out.push_back(e.key);
    return out;
}

bool has_key(const LossRecord& r, const std::string& key) {
    auto keys = keys_of(r);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::size_t kept_count(const oru::model::Document& doc, const std::string& kind) {
    for (const auto& [k, n] : oru::formats::kept_islands(doc))
        if (k == kind) return n;
    // 0 when kept_islands lists no such kind.
    return 0;
}

TEST(HostileCopies, DeepListLevelsGiveAnOdtThatOpensAgain) {
    Table t;
    // Abstract numberings 0 and 1 link to styles S1 and S2, and nums 1 and 2 point at those
    // abstracts.
    const std::string numbering_cycle =
        "<w:abstractNum w:abstractNumId=\"0\"><w:numStyleLink w:val=\"S1\"/></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"1\"><w:numStyleLink w:val=\"S2\"/></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>";
    // S1 points back at num 2 and S2 at num 1, so following the links goes round in a circle.
    const std::string style_cycle =
        "<w:style w:type=\"numbering\" w:styleId=\"S1\"><w:name w:val=\"S1\"/><w:pPr><w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:style>"
        "<w:style w:type=\"numbering\" w:styleId=\"S2\"><w:name w:val=\"S2\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>";
    // An extra package part: content type built from type, a root element in the w namespace
    // around inner, relationship type type and id "rId"+type.
    auto part = [](const std::string& name, const std::string& type, const std::string& root, const std::string& inner) {
        return ExtraPart{name, "application/vnd.openxmlformats-officedocument.wordprocessingml." + type + "+xml",
                         text_bytes("<w:" + root + " xmlns:w=\"" + std::string(oru::docx::test::kW) + "\">" + inner +
                                    "</w:" + root + ">"),
                         type, "rId" + type};
    };
    struct Case {
        const char* what;
        Bytes docx;
        std::vector<std::int64_t> levels;  // as the ODT copy reads again
    };
    // Huge levels come back as 8 after the copy, and the circular numbering still yields levels 0
    // and 1.
    const Case cases[] = {
        {"level 20000", docx_of(list_paragraph("0") + list_paragraph("20000")), {0, 8}},
        {"level 1000", docx_of(list_paragraph("1000")), {8}},
        {"numbering linked in a circle",
         docx_of(list_paragraph("0") + list_paragraph("1", "2"),
                 {part("/word/numbering.xml", "numbering", "numbering", numbering_cycle),
                  part("/word/styles.xml", "styles", "styles", style_cycle)}),
         {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Opened source = t.open(Format::docx, c.docx);
        Table::Copy copy = t.copy(source, Format::odt);
        EXPECT_EQ(levels_of(*model_of(copy.reopened.doc)), c.levels);
    }
}

TEST(HostileCopies, LevelsDeeperThanAListStyleHasAreWrittenAtItsLast) {
    Table t;
    // Levels that only the model can hold (a deep Markdown list, an ODT nested past ten lists).
    Opened blank_docx = t.blank(Format::docx);
    const auto& blank = *model_of(blank_docx.doc);
    oru::model::DocumentOptions o;
    o.format = "docx";
    // Eight items at these levels in one list L declared with 20001 levels.
    const std::int64_t levels[] = {0, 1, 9, 10, 25, 20000, 3, 0};
    int n = 0;
    for (std::int64_t level : levels) {
        std::string id = "p" + std::to_string(++n);
        o.body.push_back(oru::model::paragraph_node(
            {.id = id, .list = oru::model::ListRef{"L", level}, .inlines = {oru::model::text_node(u"item")}}));
    }
    o.lists.emplace_back("L", oru::model::Value::object({{"levels", 20001}, {"kind", "bullet"}}));
    // Sections, styles and source come from the DOCX blank, so the list levels are the only
    // unusual part.
    o.sections = blank.sections;
    for (const auto& [k, v] : blank.styles) o.styles.emplace_back(k, v);
    o.source = blank.source;
    // Paired with the blank's origin so the copy saves as for an opened file.
    Opened source{oru::model::create_document(std::move(o)), blank_docx.origin};

    Table::Copy copy = t.copy(source, Format::odt);
    // Levels above 9 read back as 9, lower ones unchanged, and all eight paragraphs survive.
    EXPECT_EQ(levels_of(*model_of(copy.reopened.doc)), (std::vector<std::int64_t>{0, 1, 9, 9, 9, 9, 3, 0}));
    EXPECT_EQ(model_of(copy.reopened.doc)->stories.body.size(), std::size(levels));
}

TEST(HostileCopies, DeepMarkdownListsCopyToOdt) {
    Table t;
    std::string md;
    // Line i is indented 2*i spaces, giving twenty nested items.
    for (int i = 0; i < 20; ++i) md += std::string(static_cast<std::size_t>(2 * i), ' ') + "- level\n";
    Opened blank = t.blank(Format::docx);
    MarkdownRead read = t.formats.read_markdown(md, blank.doc);
    // Reading keeps to the nine levels of the lists it makes; the copy keeps those.
    ASSERT_EQ(levels_of(*model_of(read.doc)).back(), 8);
    Table::Copy copy = t.copy({read.doc, blank.origin}, Format::odt);
    auto levels = levels_of(*model_of(copy.reopened.doc));
    ASSERT_EQ(levels.size(), 20u);
    // Item i is expected at level min(i, 8): items 0 to 8 keep their level, items 9 to 19 stay at
    // 8.
    for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i], std::min<std::int64_t>(static_cast<std::int64_t>(i), 8));
}

// An HTML part that a w:altChunk with r:id rIdChunk embeds.
ExtraPart html_chunk() {
    return ExtraPart{"/word/chunk.html", "text/html", text_bytes("<html><body><p>Embedded words</p></body></html>"),
                     "aFChunk", "rIdChunk"};
}

// A macro project part; only its presence matters to these cases.
ExtraPart vba_project() {
    return ExtraPart{"/word/vbaProject.bin", "application/vnd.ms-office.vbaProject", Bytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1},
                     "vbaProject", "rIdVba"};
}

// An ODT whose content is one paragraph, plus two Basic library parts.
Bytes odt_with_basic() {
    oru::test::Fixture fx;
    fx.body = "<text:p>Macro host</text:p>";
    oru::odf::Package pkg = oru::odf::package::empty(oru::odf::CT::ODT);
    oru::odf::package::setPart(pkg, "content.xml", text_bytes(oru::test::contentXml(fx)), oru::odf::CT::XML);
    oru::odf::package::setPart(pkg, "Basic/script-lc.xml", text_bytes("<library:libraries/>"), "text/xml");
    oru::odf::package::setPart(pkg, "Basic/Standard/Module1.xml", text_bytes("<script:module/>"), "text/xml");
    return oru::odf::package::write(pkg);
}

// Every way out of the document's own format, with its losses.
struct Outputs {
    // Losses of the copy into the other package format, of Markdown and of plain text.
    LossRecord copy, markdown, text;
};

Outputs outputs(Table& t, const Opened& source, Format other) {
    Outputs out;
    out.copy = t.copy(source, other).losses;
    out.markdown = t.formats.write_markdown(source.doc).losses;
    // Plain text written as UTF-8 with \n line ends.
    out.text = t.formats.write_text(source.doc, TextFile{"utf-8", "\n"}).losses;
    return out;
}

TEST(HostileCopies, WhatACopyCannotCarryIsReportedAndCountedAsKept) {
    Table t;
    struct Case {
        const char* what;
        Format format;
        Bytes bytes;
        std::string kept_kind;  // what `info` counts as kept
        std::string loss;       // what every way out reports
    };
    // The altChunk shows as a kept object island and each macro project as kept macros, and each
    // must appear as a loss on all three ways out.
    const Case cases[] = {
        {"an HTML chunk in a DOCX", Format::docx,
         docx_of("<w:p><w:r><w:t>before</w:t></w:r></w:p><w:altChunk r:id=\"rIdChunk\"/><w:p><w:r><w:t>after</w:t></w:r></w:p>",
                 {html_chunk()}),
         "object", "island.object"},
        {"a VBA project in a DOCX", Format::docx, docx_of("<w:p><w:r><w:t>text</w:t></w:r></w:p>", {vba_project()}),
         "macros", "macros"},
        {"Basic libraries in an ODT", Format::odt, odt_with_basic(), "macros", "macros"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Opened source = t.open(c.format, c.bytes);
        EXPECT_EQ(kept_count(*model_of(source.doc), c.kept_kind), 1u);
        // Copies go to the other package format.
        Outputs out = outputs(t, source, c.format == Format::docx ? Format::odt : Format::docx);
        EXPECT_TRUE(has_key(out.copy, c.loss)) << testing::PrintToString(keys_of(out.copy));
        EXPECT_TRUE(has_key(out.markdown, c.loss)) << testing::PrintToString(keys_of(out.markdown));
        EXPECT_TRUE(has_key(out.text, c.loss)) << testing::PrintToString(keys_of(out.text));
        // Saved in its own format, nothing is lost.
        Saved same = t.formats.make_adapter(c.format)->save(source.doc, source.origin, SaveOptions{});
        // Saving in its own format loses nothing, and reopening still finds the kept content.
        EXPECT_TRUE(same.losses.empty()) << testing::PrintToString(same.losses);
        EXPECT_EQ(kept_count(*model_of(t.open(c.format, same.bytes).doc), c.kept_kind), 1u);
    }

    // A document without either reports neither, and its copy carries no macros along.
    Opened plain = t.open(Format::docx, docx_of("<w:p><w:r><w:t>text</w:t></w:r></w:p>"));
    // A plain DOCX has no kept content and reports neither loss.
    EXPECT_TRUE(oru::formats::kept_islands(*model_of(plain.doc)).empty());
    Outputs out = outputs(t, plain, Format::odt);
    for (const LossRecord* r : {&out.copy, &out.markdown, &out.text})
        EXPECT_FALSE(has_key(*r, "macros") || has_key(*r, "island.object")) << testing::PrintToString(keys_of(*r));
    Opened macro = t.open(Format::docx, docx_of("<w:p/>", {vba_project()}));
    Table::Copy copy = t.copy(macro, Format::odt);
    // The macro project does not travel: the reopened ODT counts no macros.
    EXPECT_EQ(kept_count(*model_of(copy.reopened.doc), "macros"), 0u);
}

TEST(HostileCopies, TheLossesReadInBothLanguages) {
    struct Case {
        const char* locale;
        const char* macros;
        const char* objects;
        const char* kept;
    };
    const Case cases[] = {
        {"en", "macros", "objects (1)", "Macros"},
        {"fr", "les macros", "les objets (1)", "Macros"},
    };
    // Two losses, each added once.
    LossRecord r;
    r.add("macros");
    r.add("island.object");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        oru::i18n::Messages m(oru::i18n::MessagesOptions{.locale = c.locale});
        auto texts = loss_texts(r, translate_with(m));
        // The object entry carries its count (1) while macros does not; French uses its own
        // wording.
        EXPECT_EQ(texts, (std::vector<std::string>{c.macros, c.objects}));
        // The kept-content label for macros reads the same in both locales.
        EXPECT_EQ(m.t("island.macros"), c.kept);
    }
}

}  // namespace
