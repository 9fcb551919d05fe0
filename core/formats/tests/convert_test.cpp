// Copies in the other package format, on model documents built by hand: each step of the
// conversion, the losses it lists (keys, counts and names, in the order first met), and what it
// takes from the blank of the target format.
#include "formats/convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/blank.h"
#include "model/node.h"

namespace {

using namespace oru;
using model::BlockPtr;
using model::Value;
using session::LossEntry;

// Builds a paragraph for these tests; each char of text becomes one UTF-16 unit, so the helper
// suits ASCII text only.
BlockPtr para(std::string id, std::string text = "", std::optional<std::string> style = std::nullopt,
              Value props = Value::empty_object(), std::optional<model::ListRef> list = std::nullopt) {
    model::Inlines in;
    // An empty text gives a paragraph with no inlines at all rather than one empty text node,
    // which keeps the blank's first paragraph bare.
    if (!text.empty()) in.push_back(model::text_node(std::u16string(text.begin(), text.end())));
    return model::paragraph_node({.id = std::move(id), .style = std::move(style), .props = props, .list = list, .inlines = in});
}

// A paragraph with no style, props or list, for cases that need inlines other than one plain text
// run.
BlockPtr para_of(std::string id, model::Inlines inlines) {
    return model::paragraph_node({.id = std::move(id), .inlines = std::move(inlines)});
}

// A style entry as the model stores it: display name and kind ("paragraph" unless given), plus
// "outline" only when a level is passed; the heading cases read a source style's level from it, so
// Heading9 below stands for level 9.
Value style(std::string name, std::optional<int> outline = std::nullopt, std::string kind = "paragraph") {
    Value v = Value::object({{"name", name}, {"kind", kind}});
    return outline ? v.with("outline", *outline) : v;
}

// An ODT-like blank: Standard and Heading_20_1..6 (or fewer), a master page, an opaque source.
model::DocPtr odt_blank(int headings = 6) {
    // The headings argument lets a case offer fewer heading levels; with 2, only Heading_20_1 and
    // Heading_20_2 exist and a level-5 heading must fall back to the deeper of them.
    model::DocumentOptions o;
    // The converted document takes its format from the blank: TheNewDocumentIsBuiltOnTheBlank
    // expects "odt" although the source reports "docx".
    o.format = "odt";
    // The Standard style of this first paragraph is what unmapped paragraphs receive in the
    // expectations below; against the DOCX blank, whose first paragraph has no style, they get no
    // style.
    o.body = {para("o1", "", "Standard")};
    o.styles.emplace_back("Standard", style("Standard"));
    // Keys use the form Heading_20_<n> while the display name is "Heading <n>" and the outline is
    // n, so the heading cases expect keys, not names.
    for (int level = 1; level <= headings; ++level)
        o.styles.emplace_back("Heading_20_" + std::to_string(level), style("Heading " + std::to_string(level), level));
    // Quotations exists here but not in the DOCX blank, which is why it survives this conversion
    // and is listed as lost in the DOCX one.
    o.styles.emplace_back("Quotations", style("Quotations"));
    // A character style, so the blank holds more than paragraph styles; no case here maps a
    // paragraph onto it.
    o.styles.emplace_back("Emphasis", style("Emphasis", std::nullopt, "character"));
    // The one section whose id, master and margins the merged section keeps:
    // ThreeSectionsBecomeOneWithTheLastPage expects "os1", this master, and the right, bottom,
    // header and footer margins from here.
    o.sections = std::vector<model::SectionPtr>{std::make_shared<const model::Section>(model::Section{
        "os1", std::nullopt,
        Value::object({{"pageSize", Value::object({{"w", 11906}, {"h", 16838}})},
                       {"pageMargin", Value::object({{"top", 1417}, {"right", 1417}, {"bottom", 1417}, {"left", 1417},
                                                     {"header", 709}, {"footer", 709}})},
                       {"master", "Standard"}})})};
    // An opaque source handle; only its identity matters, since the output must share this very
    // pointer.
    o.source = std::make_shared<int>(7);
    return model::create_document(std::move(o));
}

// A source document whose format is left unset; TheNewDocumentIsBuiltOnTheBlank shows such a
// document reports "docx". Styles and lists are id/value pairs kept in the order given.
model::DocPtr doc_of(std::vector<BlockPtr> body, std::vector<std::pair<std::string, Value>> styles = {},
                     std::vector<std::pair<std::string, Value>> lists = {}) {
    model::DocumentOptions o;
    o.body = std::move(body);
    o.styles = std::move(styles);
    o.lists = std::move(lists);
    return model::create_document(std::move(o));
}

// Copies the body story into a vector so expectations can index blocks.
std::vector<BlockPtr> body_of(const model::Document& d) { return d.stories.body.to_vector(); }

TEST(Convert, HeadingsTakeTheBlanksHeadingStyleOfTheirLevel) {
    // One heading case: the source paragraph's style and props, how many heading levels the blank
    // offers, and the blank style id expected.
    struct Case {
        const char* what;
        std::optional<std::string> style;
        Value props;
        int blank_headings;
        std::optional<std::string> expected;
    };
    // The level comes from the paragraph's own outlineLevel if set, else from its style's outline;
    // it is capped at the blank's deepest heading (8 and 9 become 6, 5 becomes 2 with two
    // headings), and 0 or a non-integer like 1.5 means no heading, giving Standard.
    const Case cases[] = {
        {"style of level 1", "Heading1", Value::empty_object(), 6, "Heading_20_1"},
        {"own level 2", std::nullopt, Value::object({{"outlineLevel", 2}}), 6, "Heading_20_2"},
        {"level 8 capped at 6", std::nullopt, Value::object({{"outlineLevel", 8}}), 6, "Heading_20_6"},
        {"style of level 9 capped at 6", "Heading9", Value::empty_object(), 6, "Heading_20_6"},
        {"own level wins over the style's", "Heading1", Value::object({{"outlineLevel", 3}}), 6, "Heading_20_3"},
        {"no style of that level: the highest there is", "Heading5", Value::empty_object(), 2, "Heading_20_2"},
        {"level 0 is no heading", std::nullopt, Value::object({{"outlineLevel", 0}}), 6, "Standard"},
        {"a fraction is no heading", std::nullopt, Value::object({{"outlineLevel", 1.5}}), 6, "Standard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case adds align=center so the checks below can tell that outlineLevel is dropped
        // while other props pass through; the three source heading styles carry outlines 1, 5 and
        // 9.
        auto src = doc_of({para("p1", "Title", c.style, c.props.with("align", "center"))},
                          {{"Heading1", style("heading 1", 1)}, {"Heading5", style("heading 5", 5)}, {"Heading9", style("heading 9", 9)}});
        auto out = formats::convert(*src, *odt_blank(c.blank_headings));
        auto p = body_of(*out.doc).front();
        EXPECT_EQ(p->id, "p1");
        EXPECT_EQ(p->style, c.expected);
        EXPECT_FALSE(p->props.has("outlineLevel"));
        EXPECT_EQ(p->props.get("align"), Value("center"));
        // Mapping a heading onto a blank style is no loss, even when its level is capped.
        EXPECT_TRUE(out.losses.empty());
    }
}

TEST(Convert, OtherStylesAreKeptWhenTheBlankHasThemElseListedByName) {
    // Of the styles used, only Text_20_body and Quotations are defined in the source; Normal,
    // Standard and Unlisted are bare ids.
    auto src = doc_of({para("p1", "a", "Text_20_body"), para("p2", "b", "Quotations"), para("p3", "c", "Normal"),
                       para("p4", "d", "Standard"), para("p5", "e"), para("p6", "f", "Unlisted"),
                       para("p7", "g", "Text_20_body")},
                      {{"Text_20_body", style("Text body")}, {"Quotations", style("Quotations")}});
    auto out = formats::convert(*src, *odt_blank());
    std::vector<std::optional<std::string>> styles;
    for (const auto& b : body_of(*out.doc)) styles.push_back(b->style);
    const std::optional<std::string> standard = "Standard";
    // Only Quotations survives, because the blank has that key; every other paragraph falls to the
    // blank's Standard.
    EXPECT_EQ(styles, (std::vector<std::optional<std::string>>{standard, "Quotations", standard, standard, standard, standard,
                                                               standard}));
    ASSERT_EQ(out.losses.entries().size(), 1u);
    // One "style" entry counts the three affected paragraphs p1, p6 and p7, naming each style once
    // in first-met order, by display name where the source defines one ("Text body") and by id
    // otherwise; Normal, Standard and the unstyled p5 are not counted.
    EXPECT_EQ(out.losses.entries()[0], (LossEntry{"style", 3, {"Text body", "Unlisted"}}));

    // Into the DOCX blank, whose first paragraph has no style: the default paragraph style.
    auto docx = formats::convert(*src, *formats::default_blank());
    // Against the DOCX blank Quotations is no longer available, so it joins the lost names between
    // Text body and Unlisted, in the order the paragraphs first use them.
    EXPECT_EQ(body_of(*docx.doc)[0]->style, std::nullopt);
    EXPECT_EQ(body_of(*docx.doc)[1]->style, std::nullopt);
    EXPECT_EQ(docx.losses.entries()[0].names, (std::vector<std::string>{"Text body", "Quotations", "Unlisted"}));
}

TEST(Convert, ListsGetOneNewListPerSourceListOfItsKind) {
    using model::ListRef;
    // Three source lists: 3 is a 9-level bullet list, 7 a 12-level numbered list, 9 of kind
    // "other"; p6 points at a list id that is not defined, and p5 and p7 are headings inside
    // lists.
    auto src = doc_of(
        {
            para("p1", "one", std::nullopt, Value::empty_object(), ListRef{"7", 0}),
            para("p2", "dot", std::nullopt, Value::empty_object(), ListRef{"3", 1}),
            para("p3", "deep", std::nullopt, Value::empty_object(), ListRef{"7", 10}),
            para("p4", "other", std::nullopt, Value::empty_object(), ListRef{"9", 2}),
            para("p5", "heading", "Heading1", Value::empty_object(), ListRef{"9", 0}),
            para("p6", "undefined", std::nullopt, Value::empty_object(), ListRef{"missing", 0}),
            para("p7", "numbered heading", "Heading1", Value::empty_object(), ListRef{"7", 0}),
        },
        {{"Heading1", style("heading 1", 1)}},
        {{"3", Value::object({{"levels", 9}, {"kind", "bullet"}})},
         {"7", Value::object({{"levels", 12}, {"kind", "number"}})},
         {"9", Value::object({{"levels", 9}, {"kind", "other"}})}});
    auto out = formats::convert(*src, *odt_blank());
    auto body = body_of(*out.doc);
    auto ref = [&](std::size_t i) { return body[i]->list; };
    // New ids cl1, cl2, … are handed out in order of first use, one per source list, so list 7
    // (met first) becomes cl1 and list 3 becomes cl2; item levels are kept, including p3's level
    // 10.
    EXPECT_EQ(ref(0), (ListRef{"cl1", 0}));
    EXPECT_EQ(ref(1), (ListRef{"cl2", 1}));
    EXPECT_EQ(ref(2), (ListRef{"cl1", 10}));
    // List 9's unknown kind and the undefined list each get their own bullet list, cl3 and cl4,
    // rather than sharing one.
    EXPECT_EQ(ref(3), (ListRef{"cl3", 2}));
    EXPECT_EQ(ref(4), std::nullopt) << "a heading in a list of another kind leaves the list";
    EXPECT_EQ(ref(5), (ListRef{"cl4", 0}));
    // A heading in a numbered list stays in it, unlike p5 in the list of kind "other".
    EXPECT_EQ(ref(6), (ListRef{"cl1", 0}));
    ASSERT_EQ(out.doc->lists.size(), 4u);
    // cl1 is expected with 11 levels where the source declared 12; levels 0 to 10, the deepest
    // used, fit in it.
    EXPECT_EQ(*out.doc->lists.find("cl1"), Value::object({{"levels", 11}, {"kind", "number"}}));
    EXPECT_EQ(*out.doc->lists.find("cl2"), Value::object({{"levels", 9}, {"kind", "bullet"}}));
    EXPECT_EQ(*out.doc->lists.find("cl3"), Value::object({{"levels", 9}, {"kind", "bullet"}}));
    EXPECT_EQ(*out.doc->lists.find("cl4"), Value::object({{"levels", 9}, {"kind", "bullet"}}));
    ASSERT_EQ(out.losses.entries().size(), 1u);
    // One listKind entry with count 3, matching p4, p5 and p6, whose lists are of kind "other" or
    // undefined; it carries no names.
    EXPECT_EQ(out.losses.entries()[0], (LossEntry{"listKind", 3, {}}));
}

TEST(Convert, NewListIdsSkipTheBlanksOwn) {
    model::DocumentOptions o;
    o.body = {para("b1")};
    // The blank already owns cl1, so the converted list must take cl2 and the blank's own list
    // stays.
    o.lists.emplace_back("cl1", Value::object({{"levels", 9}, {"kind", "number"}}));
    auto blank = model::create_document(std::move(o));
    auto src = doc_of({para("p1", "x", std::nullopt, Value::empty_object(), model::ListRef{"a", 0})}, {},
                      {{"a", Value::object({{"levels", 9}, {"kind", "bullet"}})}});
    auto out = formats::convert(*src, *blank);
    EXPECT_EQ(body_of(*out.doc)[0]->list, (model::ListRef{"cl2", 0}));
    EXPECT_TRUE(out.doc->lists.contains("cl1"));
    EXPECT_EQ(out.doc->lists.find("cl2")->get("kind"), Value("bullet"));
}

TEST(Convert, InlinesKeepTextMarksBreaksAndPicturesWithTheirAsset) {
    // One shared handle given as src to several inlines; every converted inline is expected to
    // have a null src, so source handles do not carry over.
    auto shared = std::make_shared<int>(1);
    model::DocumentOptions o;
    // Nine inlines: two runs with a char style in their marks, two fields, a tab, an image with a
    // known asset, an image whose asset "gone" is not in the document, a third run and a note
    // mark.
    o.body = {para_of("p1", {model::text_node(u"bold", Value::object({{"bold", true}}), shared),
                             model::text_node(u"styled", Value::object({{"charStyle", "Strong"}, {"italic", true}})),
                             model::island_node({.id = "f1", .kind = "field", .label = "PAGE"}),
                             model::break_node("tab", shared),
                             model::image_node({.id = "i1", .asset = "img1", .size = Value::object({{"width", 100}, {"height", 50}}),
                                                .alt = "a cat", .src = shared}),
                             model::image_node({.id = "i2", .asset = "gone"}),
                             model::island_node({.id = "f2", .kind = "field", .label = "DATE"}),
                             model::text_node(u"x", Value::object({{"charStyle", "Strong"}})),
                             model::island_node({.id = "n1", .kind = "note", .label = ""})})};
    // The note story for n1; the output is expected to have no notes at all.
    o.notes.emplace_back("n1", std::vector<BlockPtr>{para("np", "the note")});
    o.assets.emplace_back("img1", std::make_shared<const model::Asset>(model::Asset{std::make_shared<const Bytes>(Bytes{1, 2}), "image/png", nullptr}));
    auto src = model::create_document(std::move(o));
    auto out = formats::convert(*src, *odt_blank());

    const auto& in = body_of(*out.doc)[0]->inlines;
    // Five remain: both fields, the note and the image without an asset are dropped, leaving the
    // bold run, the styled run, the tab, image i1 and the last run.
    ASSERT_EQ(in.size(), 5u);
    EXPECT_EQ(in[0]->text, u"bold");
    EXPECT_EQ(in[0]->marks, Value::object({{"bold", true}}));
    EXPECT_EQ(in[0]->src, nullptr);
    EXPECT_EQ(in[1]->text, u"styled");
    // charStyle is stripped from the marks while italic stays; the last run ends up with empty
    // marks.
    EXPECT_EQ(in[1]->marks, Value::object({{"italic", true}}));
    EXPECT_EQ(in[2]->type, model::InlineType::Break);
    EXPECT_EQ(in[2]->kind, "tab");
    EXPECT_EQ(in[2]->src, nullptr);
    EXPECT_EQ(in[3]->type, model::InlineType::Image);
    EXPECT_EQ(in[3]->id, "i1");
    EXPECT_EQ(in[3]->asset, "img1");
    EXPECT_EQ(in[3]->size, Value::object({{"width", 100}, {"height", 50}}));
    EXPECT_EQ(in[3]->alt, "a cat");
    EXPECT_EQ(in[3]->src, nullptr);
    EXPECT_EQ(in[4]->text, u"x");
    EXPECT_EQ(in[4]->marks, Value::empty_object());
    EXPECT_TRUE(out.doc->assets.contains("img1"));
    EXPECT_TRUE(out.doc->stories.notes.empty());

    // Losses in first-met order: the two charStyle runs, the two fields, the image without an
    // asset counted as island.drawing, and the note.
    EXPECT_EQ(out.losses.entries(), (std::vector<LossEntry>{{"charStyle", 2, {}},
                                                            {"island.field", 2, {}},
                                                            {"island.drawing", 1, {}},
                                                            {"island.note", 1, {}}}));
}

TEST(Convert, TablesKeepIdsAndPropertiesAndEmptyListsGetAParagraph) {
    auto cell = [](std::string id, std::vector<BlockPtr> blocks, Value props = Value::empty_object()) {
        return model::cell_node({.id = std::move(id), .props = props, .blocks = std::move(blocks)});
    };
    // A block island, reused below as the whole body of a second document.
    auto island = model::block_island_node({.id = "k1", .kind = "change", .label = "log"});
    auto inner = model::table_node({.id = "t2", .rows = {model::row_node({.id = "r2", .cells = {cell("c3", {para("q", "inner")})}})}});
    // Table t1 has one header row with two cells: c1 holds only the island, c2 holds the nested
    // table t2.
    auto table = model::table_node(
        {.id = "t1",
         .props = Value::object({{"borders", "all"}, {"widths", Value::array({1000, 2000})}}),
         .rows = {model::row_node({.id = "r1",
                                   .props = Value::object({{"header", true}}),
                                   .cells = {cell("c1", {island}, Value::object({{"colSpan", 1}})), cell("c2", {inner})}})}});
    // "cv1" is taken: the fresh paragraphs skip it.
    auto src = doc_of({model::block_island_node({.id = "k0", .kind = "object", .label = "ole"}), table, para("cv1", "x")});
    auto out = formats::convert(*src, *odt_blank());
    auto body = body_of(*out.doc);
    // The leading object island is dropped outright, leaving the table and cv1.
    ASSERT_EQ(body.size(), 2u);
    const auto& t = *body[0];
    EXPECT_EQ(t.id, "t1");
    EXPECT_EQ(t.props, table->props);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0]->id, "r1");
    EXPECT_EQ(t.rows[0]->props, Value::object({{"header", true}}));
    const auto& c1 = *t.rows[0]->cells[0];
    EXPECT_EQ(c1.id, "c1");
    EXPECT_EQ(c1.props, Value::object({{"colSpan", 1}}));
    ASSERT_EQ(c1.blocks.size(), 1u);
    // c1 would be empty once its island is dropped, so it gets a fresh empty paragraph with the
    // blank's Standard, whose id skips the taken cv1 and becomes cv2.
    EXPECT_EQ(c1.blocks[0]->id, "cv2");
    EXPECT_EQ(c1.blocks[0]->style, std::optional<std::string>("Standard"));
    EXPECT_TRUE(c1.blocks[0]->inlines.empty());
    // Nested tables are converted too: t2 keeps its id and its paragraph gets Standard.
    const auto& nested = *t.rows[0]->cells[1]->blocks[0];
    EXPECT_EQ(nested.id, "t2");
    EXPECT_EQ(nested.rows[0]->cells[0]->blocks[0]->style, std::optional<std::string>("Standard"));
    // Losses follow document order: k0 in the body before k1 inside the table.
    EXPECT_EQ(out.losses.entries(), (std::vector<LossEntry>{{"island.object", 1, {}}, {"island.change", 1, {}}}));

    // A body of islands only becomes one empty paragraph.
    auto bare = formats::convert(*doc_of({island}), *odt_blank());
    // A body left empty gets one fresh paragraph; with no id taken it is cv1.
    ASSERT_EQ(bare.doc->stories.body.size(), 1u);
    EXPECT_EQ(body_of(*bare.doc)[0]->id, "cv1");
}

// Section helper; start is the id of the paragraph the section begins at, and the first section
// has none.
model::SectionPtr section(std::string id, std::optional<std::string> start, Value props) {
    return std::make_shared<const model::Section>(model::Section{std::move(id), std::move(start), std::move(props)});
}

TEST(Convert, ThreeSectionsBecomeOneWithTheLastPage) {
    model::DocumentOptions o;
    o.body = {para("a", "1"), para("b", "2"), para("c", "3")};
    // Three sections with different page sizes; only s3 has margins and columns.
    o.sections = std::vector<model::SectionPtr>{
        section("s1", std::nullopt, Value::object({{"pageSize", Value::object({{"w", 11906}, {"h", 16838}})}})),
        section("s2", "b", Value::object({{"pageSize", Value::object({{"w", 12240}, {"h", 15840}})}})),
        section("s3", "c",
                Value::object({{"pageSize", Value::object({{"w", 16838}, {"h", 11906}, {"orient", "landscape"}})},
                               {"pageMargin", Value::object({{"top", 720}, {"left", 1000}, {"header", 100}})},
                               {"columns", 2}})),
    };
    auto src = model::create_document(std::move(o));
    auto out = formats::convert(*src, *odt_blank());
    ASSERT_EQ(out.doc->sections.size(), 1u);
    // The merged section keeps the blank's id and master and has no start, so it covers the whole
    // body.
    const auto& s = *out.doc->sections[0];
    EXPECT_EQ(s.id, "os1");
    EXPECT_EQ(s.start, std::nullopt);
    // The page size is taken whole from the last source section s3.
    EXPECT_EQ(s.props.get("pageSize"), Value::object({{"w", 16838}, {"h", 11906}, {"orient", "landscape"}}));
    // Margins merge key by key: top 720 and left 1000 come from s3, while right, bottom, header
    // and footer keep the blank's values, header 709 even though s3 gave 100.
    EXPECT_EQ(s.props.get("pageMargin"), Value::object({{"top", 720}, {"right", 1417}, {"bottom", 1417}, {"left", 1000},
                                                        {"header", 709}, {"footer", 709}}));
    EXPECT_EQ(s.props.get("master"), Value("Standard"));
    // columns has no counterpart in the blank's section and is dropped.
    EXPECT_FALSE(s.props.has("columns"));
    // Merging three sections into one loses two.
    EXPECT_EQ(out.losses.entries(), (std::vector<LossEntry>{{"sections", 2, {}}}));
}

TEST(Convert, OnlyTheDefaultHeaderAndFooterOfTheLastSectionCome) {
    model::DocumentOptions o;
    o.body = {para("a", "1"), para("b", "2")};
    // h1 belongs to the first section only; h2 is the last section's default header and h3 its
    // first-page header; f1 is an even-page footer.
    o.headers = {{"h1", {para("h1p", "first section header")}},
                 {"h2", {para("h2p", "default header"), model::block_island_node({.id = "hk", .kind = "field", .label = "PAGE"})}},
                 {"h3", {para("h3p", "first page header")}}};
    o.footers = {{"f1", {para("f1p", "even footer")}}};
    o.sections = std::vector<model::SectionPtr>{
        section("s1", std::nullopt, Value::object({{"headers", Value::object({{"default", "h1"}})}})),
        section("s2", "b",
                Value::object({{"headers", Value::object({{"default", "h2"}, {"first", "h3"}})},
                               {"footers", Value::object({{"even", "f1"}})},
                               {"titlePg", true}})),
    };
    auto src = model::create_document(std::move(o));
    auto out = formats::convert(*src, *formats::default_blank());
    const auto& headers = out.doc->stories.headers;
    ASSERT_EQ(headers.size(), 1u);
    // The kept header story gets the id cv-headers; find returns null when absent, so the assert
    // guards the dereference.
    const model::BlockList* h = headers.find("cv-headers");
    ASSERT_TRUE(h);
    ASSERT_EQ(h->size(), 1u);
    // Only h2p remains: the field island hk is dropped from the header.
    EXPECT_EQ((*h)[0]->id, "h2p");
    // The even footer was the only footer, so none are left and the section has no footers key.
    EXPECT_TRUE(out.doc->stories.footers.empty());
    const auto& props = out.doc->sections[0]->props;
    EXPECT_EQ(props.get("headers"), Value::object({{"default", "cv-headers"}}));
    EXPECT_FALSE(props.has("footers"));
    // One section merged away, two side kinds (the first-page header and the even footer) not
    // carried, and the field in the kept header.
    EXPECT_EQ(out.losses.entries(), (std::vector<LossEntry>{{"sections", 1, {}}, {"sideKinds", 2, {}}, {"island.field", 1, {}}}));
}

TEST(Convert, TheNewDocumentIsBuiltOnTheBlank) {
    auto blank = odt_blank();
    auto asset = std::make_shared<const model::Asset>(model::Asset{std::make_shared<const Bytes>(Bytes{9}), "image/gif", nullptr});
    model::DocumentOptions o;
    o.body = {para("p", "text")};
    o.assets.emplace_back("img7", asset);
    o.lang = "fr-FR";
    auto src = model::create_document(std::move(o));
    auto out = formats::convert(*src, *blank);
    EXPECT_EQ(out.doc->format, "odt");
    // The output shares the blank's source handle, not the source document's.
    EXPECT_EQ(out.doc->source, blank->source);
    // Accepts either styles.same with the blank or an equal count; the loop then checks every
    // blank entry is present and equal.
    EXPECT_TRUE(out.doc->styles.same(blank->styles) || out.doc->styles.size() == blank->styles.size());
    for (const auto& [id, entry] : blank->styles) EXPECT_EQ(*out.doc->styles.find(id), entry) << id;
    // Assets and language come from the source document, the asset by the same pointer.
    EXPECT_EQ(*out.doc->assets.find("img7"), asset);
    EXPECT_EQ(out.doc->lang, std::optional<std::string>("fr-FR"));
    EXPECT_EQ(body_of(*out.doc)[0]->style, std::optional<std::string>("Standard"));
    // A plain unstyled paragraph converts with no loss.
    EXPECT_TRUE(out.losses.empty());
    // The source is left as it was.
    EXPECT_EQ(body_of(*src)[0]->style, std::nullopt);
    EXPECT_EQ(src->format, "docx");
}

TEST(Convert, TheDefaultBlankConvertsWithoutLoss) {
    // The DOCX default blank itself converts onto the ODT blank with no loss, its one paragraph
    // taking Standard and its page size equal to the ODT blank's.
    auto out = formats::convert(*formats::default_blank(), *odt_blank());
    EXPECT_TRUE(out.losses.empty());
    ASSERT_EQ(out.doc->stories.body.size(), 1u);
    EXPECT_EQ(body_of(*out.doc)[0]->style, std::optional<std::string>("Standard"));
    EXPECT_EQ(out.doc->sections[0]->props.get("pageSize"), Value::object({{"w", 11906}, {"h", 16838}}));
}

}  // namespace
