// Real documents, damaged and hostile packages, and the strict-vocabulary test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "base/error.h"
#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "fixture.h"
#include "model/query.h"

namespace oru::docxdoc {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Reads the whole file through stream iterators. A file that cannot be opened gives empty Bytes
// rather than an error, and open then refuses it like any empty package.
Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Corpus naming rule: files whose names start with "damaged-" or "encrypted-" must be refused.
// rfind(prefix, 0) == 0 is a prefix test that only looks at position 0.
bool expectedToFail(const std::string& name) {
    return name.rfind("damaged-", 0) == 0 || name.rfind("encrypted-", 0) == 0;
}

// Returns the code of the Error that open throws, or an empty string when the bytes open.
// Exceptions of other types are not caught here, so they fail the calling test.
std::string errorCode(ByteView bytes) {
    try {
        open(bytes);
    } catch (const Error& e) {
        return e.code();
    }
    return "";
}

// Refusal codes must come from the package layer ("opc/") or the document layer ("docx/"). An
// empty code, meaning the bytes opened, is never an area code, so checking areaCode also demands
// that the open was refused.
bool areaCode(const std::string& code) { return code.rfind("opc/", 0) == 0 || code.rfind("docx/", 0) == 0; }

TEST(OpenCorpus, EveryDocumentOpensOrFailsWithItsCode) {
    // Without the variable or its docx subfolder, the test passes with a note instead of failing.
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !fs::exists(fs::path(dir) / "docx")) {
        std::cout << "note: no corpus (ORU_CORPUS_DIR unset or without docx/); skipped\n";
        return;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(dir) / "docx"))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    // directory_iterator gives no fixed order, so sorting keeps the printed report and the order
    // of failures the same from run to run.
    std::sort(files.begin(), files.end());
    // An existing docx folder that holds no .docx file is a failure, not a skip.
    ASSERT_FALSE(files.empty());
    // Island counts summed over every opened file, keyed by island kind; std::map prints the
    // summary sorted by kind.
    std::map<std::string, int> total;
    int opened = 0, refused = 0;
    for (const auto& f : files) {
        std::string name = f.filename().string();
        Bytes bytes = readFile(f);
        // Only open is timed, and the time is printed, never asserted.
        auto t0 = std::chrono::steady_clock::now();
        try {
            OpenResult r = open(bytes, name);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            ++opened;
            ASSERT_NE(r.doc, nullptr) << name;
            ASSERT_NE(r.origin, nullptr) << name;
            EXPECT_FALSE(expectedToFail(name)) << name << " opened";
            // Every story of the document is in the origin, and every block id in its nodes.
            for (const auto& path : model::story_paths(*r.doc)) EXPECT_EQ(r.origin->stories.count(path), 1u) << name;
            EXPECT_EQ(r.origin->sections.size(), r.doc->sections.size()) << name;
            std::string counts;
            for (const auto& [k, n] : r.report.islands) {
                counts += " " + k + "=" + std::to_string(n);
                total[k] += n;
            }
            std::cout << "  " << name << ": " << r.doc->stories.body.size() << " blocks, "
                      << r.doc->stories.notes.size() << " notes, " << r.doc->stories.boxes.size() << " boxes;" << counts
                      << " (" << static_cast<int>(ms) << " ms)\n";
            // Strictness must agree with the file name: only "strict-" files may read as strict,
            // and each of them must.
            EXPECT_EQ(isStrict(*r.doc), name.rfind("strict-", 0) == 0) << name;
        } catch (const Error& e) {
            ++refused;
            std::cout << "  " << name << ": " << e.code() << "\n";
            // Besides the expected failures, "odd-" files may also be refused, but the next check
            // still requires an area code for them.
            EXPECT_TRUE(expectedToFail(name) || name.rfind("odd-", 0) == 0) << name << ": " << e.code() << " " << e.what();
            EXPECT_TRUE(areaCode(e.code())) << name << ": " << e.code();
        }
    }
    std::string counts;
    for (const auto& [k, n] : total) counts += " " + k + "=" + std::to_string(n);
    std::cout << "corpus: " << opened << " opened, " << refused << " refused; islands:" << counts << "\n";
}

TEST(OpenHostile, DamagedPackagesFailWithTheirCodes) {
    // Opening empty bytes twice gives the same code, so the refusal does not vary, and that code
    // belongs to one of the two areas.
    EXPECT_EQ(errorCode(ByteView()), errorCode(ByteView()));
    EXPECT_TRUE(areaCode(errorCode(ByteView())));
    Bytes junk = docx::test::textBytes("not a zip at all");
    EXPECT_TRUE(areaCode(errorCode(junk)));
    // Bad XML in the main part, and a document without a body.
    auto badXml = docx::test::makeDocx("<w:document xmlns:w=\"" + std::string(docx::test::kW) + "\"><w:body><w:p>");
    // The body and paragraph are never closed, so the main part is not well-formed XML.
    EXPECT_EQ(errorCode(badXml), "docx/invalid-xml");
    auto noBody = docx::test::makeDocx("<w:document xmlns:w=\"" + std::string(docx::test::kW) + "\"/>");
    EXPECT_EQ(errorCode(noBody), "docx/missing-body");
}

TEST(OpenHostile, TruncatedPackagesNeverCrash) {
    Bytes good = docx("<w:p><w:r><w:t>hello</w:t></w:r></w:p>", {stylesPart("")});
    // The whole package must open before its prefixes are tried, or the loop below would test
    // nothing meaningful.
    ASSERT_EQ(errorCode(good), "");
    // Prefix lengths 0, 7, 14, … up to but not including the full size. Since areaCode("") is
    // false, each cut must be refused with an area code, not opened.
    for (std::size_t n = 0; n < good.size(); n += 7) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        std::string code = errorCode(cut);
        EXPECT_TRUE(areaCode(code)) << n << ": '" << code << "'";
    }
}

TEST(OpenHostile, DeepXmlIsRefused) {
    std::string deep;
    // 1200 nested elements. Only an area code is required, not which code.
    for (int i = 0; i < 1200; ++i) deep += "<w:customXml>";
    for (int i = 0; i < 1200; ++i) deep += "</w:customXml>";
    std::string code = errorCode(docx("<w:p>" + deep + "</w:p>"));
    EXPECT_TRUE(areaCode(code)) << code;
}

TEST(OpenHostile, ManyRunsInOneParagraph) {
    // Varied text, so that the package stays under the compression-ratio limit.
    std::string runs;
    // The fixed seed gives the same words every run. Unsigned arithmetic wraps modulo 2^32, and
    // the bits from 16 upward pick each of the six letters.
    unsigned seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        std::string word;
        for (int k = 0; k < 6; ++k) {
            seed = seed * 1103515245u + 12345u;
            word += static_cast<char>('a' + (seed >> 16) % 26);
        }
        // Each run is followed by a bookmark with its own id. Bookmarks add no inlines, so 5000
        // runs must give exactly 5000 inlines.
        runs += "<w:r><w:t>" + word + "</w:t></w:r><w:bookmarkStart w:id=\"" + std::to_string(i) + "\" w:name=\"" + word +
                "\"/>";
    }
    auto t0 = std::chrono::steady_clock::now();
    auto r = open(docx("<w:p>" + runs + "</w:p>"));
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.doc->stories.body[0]->inlines.size(), 5000u);
    EXPECT_LT(s, 20.0);  // a loose bound against quadratic work, not a timing test
}

TEST(OpenStrict, StrictVocabulary) {
    auto transitional = open(docx("<w:p/>"));
    EXPECT_FALSE(isStrict(*transitional.doc));
    std::string strictDoc =
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\">"
        "<w:body><w:p/></w:body></w:document>";
    auto strict = open(docx::test::makeDocx(strictDoc));
    EXPECT_TRUE(isStrict(*strict.doc));
    // The officeDocument relationship in the strict namespace is enough on its own.
    auto pkg = docx::test::makePackage(docx::test::documentXml("<w:p/>"));
    pkg = opc::setRels(std::move(pkg), "/",
                       {{"rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
                         "word/document.xml", std::nullopt}});
    auto byRel = open(opc::write(pkg));
    EXPECT_TRUE(isStrict(*byRel.doc));
    // A document that is not from this adapter is never strict.
    model::DocumentOptions o;
    // A document built directly in the model has no package behind it.
    o.body = {model::paragraph_node({.id = "p"})};
    EXPECT_FALSE(isStrict(*model::create_document(o)));
}

}  // namespace
}  // namespace oru::docxdoc
