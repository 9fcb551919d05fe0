// Saved packages open in a real word processor and show the edits: fixtures and corpus documents
// are opened, edited through model transactions, saved, and converted to text by LibreOffice in
// headless mode. Skipped with a note where LibreOffice is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/query.h"
#include "model/table_ops.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"
#include "odtdoc/tests/fixture.h"
#include "odtdoc/tests/fixture_edit.h"
#include "opc/tests/office.h"

using namespace oru;
using namespace oru::odtdoc;
using namespace oru::odtdoc::test;
using model::Value;
namespace fs = std::filesystem;

namespace {

// The first paragraph of the body with text, or nothing.
std::optional<std::string> firstTextParagraph(const model::Document& doc) {
    // The first inline must be text, so that a later insert at offset 0 goes in front of text
    // rather than in front of a field or image.
    for (const auto& b : doc.stories.body)
        if (b->is_paragraph() && !textOf(*b).empty() && b->inlines.front()->type == model::InlineType::Text) return b->id;
    return std::nullopt;
}

}  // namespace

// Builds every document first and converts them all in one batch, then checks that each expected
// string appears somewhere in that file's text.
TEST(OdtSaveOffice, EditedDocumentsShowTheirEdits) {
    if (!opc::testing::officeInstalled()) GTEST_SKIP() << "soffice not installed: not checked";
    std::vector<std::pair<std::string, Bytes>> docs;
    std::vector<std::pair<std::string, std::string>> expected;  // file -> text it must show

    // A fixture with a list, a table and a bookmark: typed into, made bold, one more list item.
    Fixture f;
    // The bookmark splits "Alpha " and "beta" into separate text runs, so typing at offset 6 takes
    // its marks from the run before the bookmark.
    f.body = "<text:p>Alpha <text:bookmark text:name=\"b\"/>beta</text:p>"
             "<text:list><text:list-item><text:p>item one</text:p></text:list-item></text:list>"
             "<table:table table:name=\"T\"><table:table-column/><table:table-row><table:table-cell><text:p>cell</text:p>"
             "</table:table-cell></table:table-row></table:table><text:p>Omega</text:p>";
    auto opened = open(package(f));
    // Offset 6 is just after "Alpha ", which gives "Alpha TYPED beta".
    auto doc = typeAt(opened.doc, bodyId(*opened.doc, 0), 6, "TYPED ");
    // Makes offsets 0 to 5, the word "Alpha", bold; the check later looks only at the text, so it
    // only shows that the edit does not lose the words.
    doc = applySteps(doc, {model::mark_step(bodyId(*doc, 0), 0, 5, Value::object({{"bold", true}}), {})});
    std::string item = bodyId(*doc, 1);
    // Splits the list item paragraph at offset 8, its end, into a new block with id n-item that
    // keeps the list membership of body block 1.
    doc = applySteps(doc, {model::split_step(item, 8, "n-item", model::SplitAttrs{std::nullopt, Value::empty_object(), doc->stories.body[1]->list})});
    doc = typeAt(doc, "n-item", 0, "item two");
    docs.emplace_back("fixture.odt", save(*doc, *opened.origin, {}).bytes);
    expected.push_back({"fixture.odt", "Alpha TYPED beta"});
    expected.push_back({"fixture.odt", "item two"});

    // A table with a row added below its first (typed into), its first row's cells merged, a new
    // picture and wider margins.
    {
        // The standard page provides the master page behind the section whose left margin is
        // widened below.
        Fixture t = withStandardPage(Fixture{});
        t.body = "<table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"2\"/>"
                 "<table:table-row><table:table-cell><text:p>a1</text:p></table:table-cell><table:table-cell><text:p>b1</text:p>"
                 "</table:table-cell></table:table-row><table:table-row><table:table-cell><text:p>a2</text:p></table:table-cell>"
                 "<table:table-cell><text:p>b2</text:p></table:table-cell></table:table-row></table:table><text:p>tail</text:p>";
        auto o = open(package(t));
        auto table = o.doc->stories.body[0];
        std::string a1 = table->rows[0]->cells[0]->blocks[0]->id, b1 = table->rows[0]->cells[1]->blocks[0]->id;
        // A counter-based id generator, so the ids the table operations create are x1, x2, and so
        // on, and are unique within this edit state.
        int n = 0;
        model::EditState st;
        st.ids = [&n] {
            std::string id = "x";
            id += std::to_string(++n);
            return id;
        };
        st.doc = o.doc;
        // A selection from the start of a1 to offset 2 of b1 covers both first-row cells, which
        // merge_selected_cells joins.
        st.selection = model::Selection{{a1, 0}, {b1, 2}};
        auto merged = model::merge_selected_cells(st);
        // The table operations return a variant; it must hold a transaction for the edit to go
        // ahead.
        ASSERT_TRUE(std::holds_alternative<model::Transaction>(merged));
        auto d = model::apply_transaction(o.doc, std::get<model::Transaction>(merged)).doc;
        st.doc = d;
        st.selection = model::Selection{{a1, 0}, {a1, 0}};
        // A collapsed selection in a1 puts the new row below row 0, so it becomes rows[1].
        auto added = model::insert_row_at(st, "below");
        ASSERT_TRUE(std::holds_alternative<model::Transaction>(added));
        d = model::apply_transaction(d, std::get<model::Transaction>(added)).doc;
        // After the merge and the insert, row 1 is the new row; the first paragraph of its first
        // cell receives the text.
        d = typeAt(d, d->stories.body[0]->rows[1]->cells[0]->blocks[0]->id, 0, "new row");
        auto asset = std::make_shared<model::Asset>();
        asset->bytes = std::make_shared<Bytes>(tinyPng());
        asset->type = "image/png";
        model::ImageArgs img;
        img.id = "pic1";
        img.asset = "img1";
        img.size = Value::object({{"width", 720}, {"height", 720}});
        // Block 1 is the "tail" paragraph; offset 4 is its end, where the image is inserted.
        std::string tail = bodyId(*d, 1);
        // The asset is defined in the same transaction as the image that refers to it by the key
        // img1.
        d = applySteps(d, {model::define_asset_step("img1", asset), model::replace_step(tail, 4, 4, {model::image_node(img)})});
        Value props = d->sections[0]->props;
        // Only the left page margin is set, to 2880; the other props and the other margin sides
        // are kept by with().
        d = applySteps(d, {model::set_section_step(d->sections[0]->id, Value::object({{"props", props.with("pageMargin", props.get("pageMargin").with("left", 2880))}}))});
        docs.emplace_back("table.odt", save(*d, *o.origin, {}).bytes);
        expected.push_back({"table.odt", "new row"});
        expected.push_back({"table.odt", "tail"});
    }

    // Corpus documents with a word typed into their first paragraph.
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (dir && fs::exists(fs::path(dir) / "odt")) {
        for (const char* name : {"libreoffice-25-headings-lists.odt", "table-spans-header.odt", "notes-comments.odt",
                                 "tracked-changes.odt", "section-columns.odt", "fields-various.odt", "toc.odt"}) {
            std::ifstream in(fs::path(dir) / "odt" / name, std::ios::binary);
            Bytes src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A missing or unreadable file gives empty bytes and is skipped rather than failed.
            if (src.empty()) continue;
            auto o = open(src);
            auto id = firstTextParagraph(*o.doc);
            // A document with no suitable paragraph is skipped.
            if (!id) continue;
            auto edited = typeAt(o.doc, *id, 0, "Zyxwv ");
            docs.emplace_back(name, save(*edited, *o.origin, {}).bytes);
            expected.push_back({name, "Zyxwv "});
        }
    } else {
        std::printf("no corpus (ORU_CORPUS_DIR): only the fixture is converted\n");
    }
    // All documents go to one conversion call; the results are looked up by the names given in
    // docs.
    auto texts = opc::testing::officeConvertToText("odtdoc-save", docs, 300);
    // The checks are substring searches, so only the words are verified, not formatting such as
    // bold.
    for (const auto& [name, text] : expected)
        EXPECT_NE(texts[name].find(text), std::string::npos) << name << ":\n" << texts[name];
}
