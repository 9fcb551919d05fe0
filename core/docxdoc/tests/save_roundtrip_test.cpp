// Opening and saving without an edit keeps every part: the side parts byte for byte, the main
// document and the carried parts as equal trees; only the document properties are brought up to
// date.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "../../opc/tests/corpus.h"
#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "fixture_edit.h"
#include "xml/parser.h"
#include "model/transaction.h"
#include "zip/zip.h"

namespace oru::docxdoc {
namespace {

using namespace edit_test;
namespace fs = std::filesystem;

// What the package writer and the DOCX writer normalise: whitespace between elements, attribute
// order, `xml:space` on text elements and the spelling of toggles ("1", "true", "on" = present).
xml::Node normalise(const xml::Node& n, xml::Document& out) {
    if (!n.is_element()) return n;
    std::vector<xml::Attr> attrs;
    bool textElement = n.name() == "w:t" || n.name() == "w:delText" || n.name() == "w:instrText" || n.name() == "m:t";
    for (const auto& a : n.attrs())
        if (!(textElement && a.name == "xml:space")) attrs.push_back(a);
    if (n.children().empty() && attrs.size() == 1 && attrs[0].name == "w:val") {
        auto v = attrs[0].value;
        if (v == "1" || v == "true" || v == "on") attrs.clear();
        else if (v == "false" || v == "off") attrs[0].value = "0";
    }
    std::vector<xml::Node> kids;
    for (const auto& c : n.children()) kids.push_back(normalise(c, out));
    return out.el(n.name(), attrs, kids);
}

// The first difference between the source package and the saved one, the property parts aside
// (the save edits them on purpose): the same parts with the same media types, XML parts equal as
// trees and others byte for byte, and the same relationships (as sets).
std::optional<std::string> compare_packages(ByteView before, ByteView after) {
    opc::Package a = opc::read(before, opc::Limits{0, 0, 0, 0}), b = opc::read(after, opc::Limits{0, 0, 0, 0});
    for (const auto& [name, data] : a.parts.entries()) {
        if (name == "/docProps/core.xml" || name == "/docProps/app.xml") continue;
        const opc::PartData* other = b.parts.find(name);
        if (!other) return "part lost: " + name;
        if (a.contentTypeOf(name) != b.contentTypeOf(name)) return "media type changed: " + name;
        if (**other == *data) continue;
        if (!opc::testing::isXmlName(name)) return "bytes differ: " + name;
        xml::ParseOptions parse;
        parse.max_depth = 0;
        xml::Document dx = xml::parse(as_chars(*data), parse), dy = xml::parse(as_chars(**other), parse);
        xml::Document nx, ny;
        xml::CompareOptions co;
        co.ignoreWhitespaceText = true;
        co.ignoreAttributeOrder = true;
        if (auto d = xml::compareTrees(normalise(dx.root(), nx), normalise(dy.root(), ny), co)) return name + ": " + *d;
    }
    for (const auto& [name, data] : b.parts.entries())
        if (!a.hasPart(name)) return "part added: " + name;
    std::set<std::string> owners;
    for (const auto& [o, l] : a.rels.entries()) owners.insert(o);
    for (const auto& [o, l] : b.rels.entries()) owners.insert(o);
    auto keys = [](const opc::Package& p, const std::string& owner) {
        std::multiset<std::string> out;
        for (const auto& r : p.relsOf(owner))
            out.insert(r.Type + " " + (r.external() ? r.Target : opc::resolveTarget(owner, r.Target)) + " " + r.TargetMode.value_or(""));
        return out;
    };
    for (const auto& o : owners)
        if (keys(a, o) != keys(b, o)) return "relationships differ: " + o;
    return std::nullopt;
}

// The side parts the save restores, by entry name: byte for byte the same.
void expect_side_parts_identical(ByteView before, ByteView after, const std::string& name) {
    zip::Unzipped a = zip::unzipSync(before), b = zip::unzipSync(after);
    std::map<std::string, const Bytes*> bs;
    for (const auto& [n, d] : b.entries()) bs[n] = &d;
    for (const auto& [n, d] : a.entries()) {
        for (const char* side : {"word/styles.xml", "word/settings.xml", "word/numbering.xml", "word/footnotes.xml",
                                 "word/endnotes.xml", "word/comments.xml"})
            if (n == side) {
                ASSERT_TRUE(bs.count(n)) << name << ": " << n << " missing";
                EXPECT_TRUE(*bs[n] == d) << name << ": " << n << " is not byte for byte the source";
            }
    }
}

TEST(DocxSaveRoundTrip, FixtureKeepsEveryPart) {
    for (const Bytes& in : {richDocx(), islandsDocx()}) {
        OpenResult opened = open(in);
        SaveResult saved = save(*opened.doc, *opened.origin);
        EXPECT_TRUE(saved.losses.empty());
        auto diff = compare_packages(in, saved.bytes);
        EXPECT_FALSE(diff) << *diff;
        expect_side_parts_identical(in, saved.bytes, "fixture");
        // Saving twice gives the same bytes.
        EXPECT_EQ(save(*opened.doc, *opened.origin).bytes, saved.bytes);
    }
}

TEST(DocxSaveRoundTrip, Corpus) {
    auto files = opc::testing::corpusFiles("docx", ".docx");
    if (files.empty()) {
        std::printf("note: ORU_CORPUS_DIR/docx is absent; the corpus save is skipped\n");
        return;
    }
    // The writer's own round trip differs for these, by its reading and writing rules: the main
    // part of the first is word/document2.xml (written as word/document.xml); the second lists the
    // prefix "wne" as ignorable, so its text box contents in that namespace are dropped on reading.
    const std::set<std::string> known{"odd-main-part-document2.docx", "strict-ooxml-complex.docx"};
    int same = 0, refused = 0;
    for (const auto& f : files) {
        std::string name = f.filename().string();
        Bytes in = opc::testing::readFile(f);
        OpenResult opened;
        try {
            opened = open(in, name);
        } catch (const Error& e) {
            ++refused;
            bool expected = name.rfind("damaged-", 0) == 0 || name.rfind("encrypted-", 0) == 0 || name == "odd-zip-unicode-path-entry.docx";
            EXPECT_TRUE(expected) << name << ": " << e.code() << " " << e.what();
            continue;
        }
        SaveResult saved;
        try {
            SaveOptions options;
            options.now = "2026-12-13T20:00:00Z";
            saved = save(*opened.doc, *opened.origin, options);
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": save failed: " << e.what();
            continue;
        }
        EXPECT_TRUE(saved.losses.empty()) << name << ": " << saved.losses.front();
        expect_side_parts_identical(in, saved.bytes, name);
        auto diff = compare_packages(in, saved.bytes);
        if (!diff) ++same;
        else if (!known.count(name)) ADD_FAILURE() << name << ": " << *diff;
        // The saved package opens again (checked on the smaller files: the package comparison above
        // has already parsed every part of the large ones, and opening them twice costs seconds).
        if (in.size() < 400000) {
            EXPECT_NO_THROW(open(saved.bytes)) << name;
            // An edit of the first body paragraph is written and read back, on real documents.
            model::BlockPtr first;
            for (const auto& b : opened.doc->stories.body)
                if (b->is_paragraph() && !first) first = b;
            if (!first) continue;
            try {
                auto edited = apply(opened.doc, {typeText(*opened.doc, first->id, 0, "Q\u00e9")});
                OpenResult again = open(save(*edited, *opened.origin).bytes);
                model::BlockPtr now;
                for (const auto& b : again.doc->stories.body)
                    if (b->is_paragraph() && !now) now = b;
                ASSERT_TRUE(now) << name;
                EXPECT_EQ(textOf(*now).rfind("Q\u00e9", 0), 0u) << name << ": " << textOf(*now);
            } catch (const Error& e) {
                // The model refuses typing inside a field spanning paragraphs; anything else is a fault.
                EXPECT_EQ(e.code(), "model/in-field") << name << ": " << e.what();
            }
        }
    }
    std::printf("corpus save: %d of %zu kept every part, %d refused on opening\n", same, files.size(), refused);
    EXPECT_GE(same, 40);
}

}  // namespace
}  // namespace oru::docxdoc
