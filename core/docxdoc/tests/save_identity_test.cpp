// Opening and saving without an edit gives the source package back: every part byte for byte,
// the document properties aside (the save brings them up to date).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "../../opc/tests/corpus.h"
#include "docxdoc/docxdoc.h"
#include "fixture_edit.h"
#include "zip/zip.h"

namespace oru::docxdoc {
namespace {

using namespace edit_test;

// The archive entries of `after` that are not byte for byte those of `before` (missing, added or
// changed), the property parts aside.
std::vector<std::string> changed_entries(ByteView before, ByteView after) {
    zip::Unzipped a = zip::unzipSync(before), b = zip::unzipSync(after);
    std::map<std::string, const Bytes*> as, bs;
    for (const auto& [n, d] : a.entries())
        if (n.empty() || n.back() != '/') as[n] = &d;
    for (const auto& [n, d] : b.entries())
        if (n.empty() || n.back() != '/') bs[n] = &d;
    std::vector<std::string> out;
    for (const auto& [n, d] : as) {
        if (n == "docProps/core.xml" || n == "docProps/app.xml") continue;
        auto it = bs.find(n);
        if (it == bs.end()) out.push_back("missing " + n);
        else if (!(*it->second == *d)) out.push_back("changed " + n);
    }
    for (const auto& [n, d] : bs)
        if (!as.count(n)) out.push_back("added " + n);
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

TEST(DocxSaveIdentity, FixturesComeBackByteForByte) {
    for (const Bytes& in : {richDocx(), islandsDocx()}) {
        OpenResult opened = open(in);
        SaveResult saved = save(*opened.doc, *opened.origin);
        EXPECT_EQ(joined(changed_entries(in, saved.bytes)), "");
    }
}

TEST(DocxSaveIdentity, Corpus) {
    auto files = opc::testing::corpusFiles("docx", ".docx");
    if (files.empty()) {
        std::printf("note: ORU_CORPUS_DIR/docx is absent; the corpus identity check is skipped\n");
        return;
    }
    int same = 0, opened_n = 0;
    for (const auto& f : files) {
        std::string name = f.filename().string();
        Bytes in = opc::testing::readFile(f);
        OpenResult opened;
        try {
            opened = open(in, name);
        } catch (const Error&) {
            continue;  // refused on opening: the round-trip test checks which
        }
        ++opened_n;
        SaveOptions options;
        options.now = "2026-12-13T20:00:00Z";
        SaveResult saved = save(*opened.doc, *opened.origin, options);
        auto diff = changed_entries(in, saved.bytes);
        if (diff.empty()) ++same;
        else ADD_FAILURE() << name << ": " << joined(diff);
    }
    std::printf("corpus identity: %d of %d opened files kept every part byte for byte\n", same, opened_n);
}

}  // namespace
}  // namespace oru::docxdoc

namespace oru::docxdoc {
namespace {

constexpr const char* kMacroMain = "application/vnd.ms-word.document.macroEnabled.main+xml";

// The rich fixture as a macro-enabled document: its main part typed as one, with a macro project.
Bytes macroDocx() {
    opc::Package pkg = opc::read(edit_test::richDocx());
    std::string main = opc::officeDocumentPart(pkg);
    pkg.contentTypes.overrides.set(main, kMacroMain);
    pkg = opc::setPart(pkg, "/word/vbaProject.bin", Bytes{0xD0, 0xCF, 0x11, 0xE0, 1, 2, 3}, "application/vnd.ms-office.vbaProject");
    opc::Relationships rels = pkg.relsOf(main);
    rels.push_back({"rIdVba", "http://schemas.microsoft.com/office/2006/relationships/vbaProject", "vbaProject.bin", std::nullopt});
    pkg = opc::setRels(pkg, main, rels);
    return opc::write(pkg);
}

TEST(DocxSaveMacros, KeptWhenSavedInPlaceDroppedWithALossAsAPlainDocument) {
    Bytes in = macroDocx();
    OpenResult opened = open(in);
    // In place: the package as it came, macro project and main media type included.
    SaveResult kept = save(*opened.doc, *opened.origin);
    EXPECT_TRUE(kept.losses.empty());
    EXPECT_EQ(joined(changed_entries(in, kept.bytes)), "");

    SaveOptions plain;
    plain.plainDocument = true;
    SaveResult dropped = save(*opened.doc, *opened.origin, plain);
    ASSERT_EQ(dropped.losses.size(), 1u);
    EXPECT_EQ(dropped.losses[0], "the macros, which a document without macros cannot hold");
    opc::Package out = opc::read(dropped.bytes);
    std::string main = opc::officeDocumentPart(out);
    EXPECT_FALSE(out.hasPart("/word/vbaProject.bin"));
    EXPECT_EQ(out.contentTypeOf(main).value_or(""), opc::CT::mainDocument);
    for (const auto& r : out.relsOf(main)) EXPECT_EQ(r.Type.find("vbaProject"), std::string::npos) << r.Id;
    // Nothing else changed: the document and its other parts are those read.
    EXPECT_EQ(joined(changed_entries(in, dropped.bytes)), "changed [Content_Types].xml, changed word/_rels/document.xml.rels, missing word/vbaProject.bin");
    EXPECT_EQ(edit_test::textOf(*open(dropped.bytes).doc->stories.body.front()), edit_test::textOf(*opened.doc->stories.body.front()));

    // A plain document saved as one is not touched by the rule.
    OpenResult docx = open(edit_test::richDocx());
    SaveResult same = save(*docx.doc, *docx.origin, plain);
    EXPECT_TRUE(same.losses.empty());
    EXPECT_EQ(joined(changed_entries(edit_test::richDocx(), same.bytes)), "");
}

}  // namespace
}  // namespace oru::docxdoc
