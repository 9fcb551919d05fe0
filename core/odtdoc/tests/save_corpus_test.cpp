// Real documents edited and saved: a word typed at the start of the first paragraph with text and
// the first word of the last one made bold; the saved file opens to the edited document, and every
// other top-level body element is written as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/query.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"
#include "odtdoc/tests/fixture.h"
#include "odtdoc/tests/fixture_edit.h"
#include "xml/compare.h"

using namespace oru;
using namespace oru::odtdoc;
using namespace oru::odtdoc::test;
using model::Value;
namespace fs = std::filesystem;

namespace {

// Top-level body blocks that are plain paragraphs with text starting with a text inline.
std::vector<std::size_t> textParagraphs(const model::Document& doc, const Origin& origin) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < doc.stories.body.size(); ++i) {
        const auto& b = doc.stories.body[i];
        if (!b->is_paragraph() || b->list || b->inlines.empty() || b->inlines.front()->type != model::InlineType::Text) continue;
        if (origin.sectionOf.count(b->id)) continue;
        if (textOf(*b).find(' ') == std::string::npos) continue;
        out.push_back(i);
    }
    return out;
}

}  // namespace

TEST(OdtSaveCorpus, EditedDocumentsReopenAsEdited) {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !fs::exists(fs::path(dir) / "odt")) GTEST_SKIP() << "no corpus (ORU_CORPUS_DIR): nothing to check";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(dir) / "odt"))
        if (e.path().extension() == ".odt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int edited = 0;
    for (const auto& path : files) {
        std::string name = path.filename().string();
        if (name.rfind("damaged-", 0) == 0 || name.rfind("encrypted", 0) == 0 || name.rfind("odd-", 0) == 0 ||
            name.rfind("large-", 0) == 0)
            continue;
        SCOPED_TRACE(name);
        std::ifstream in(path, std::ios::binary);
        Bytes src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto opened = open(src);
        auto paras = textParagraphs(*opened.doc, *opened.origin);
        if (paras.empty()) continue;
        std::size_t first = paras.front(), last = paras.back();
        auto doc = typeAt(opened.doc, bodyId(*opened.doc, first), 0, "Zyx ");
        std::string lastText = textOf(*doc->stories.body[last]);
        std::int64_t word = static_cast<std::int64_t>(lastText.find(' '));
        doc = applySteps(doc, {model::mark_step(bodyId(*doc, last), 0, word, Value::object({{"bold", true}}), {})});
        SaveResult saved = save(*doc, *opened.origin, {});
        auto again = open(saved.bytes);
        EXPECT_EQ(describe(*again.doc), describe(*doc));
        // Untouched top-level elements are written as they were.
        auto before = bodyChildren(src), after = bodyChildren(saved.bytes);
        if (before.size() == after.size()) {
            int differing = 0;
            xml::CompareOptions sameXml;
            sameXml.ignoreAttributeOrder = true;
            sameXml.ignoreWhitespaceText = true;  // the reader drops indentation between elements
            for (std::size_t i = 0; i < before.size(); ++i) {
                differing += xml::compareXml(before[i], after[i], sameXml).has_value();
            }
            EXPECT_LE(differing, first == last ? 1 : 2);
        }
        // In canonical form only the edited paragraphs differ, and the automatic styles gain at
        // most the new bold style: every other part and every untouched style is as it was.
        PartsDiff d = diffParts(src, saved.bytes);
        std::size_t paragraphsOut = 0, paragraphsIn = 0, stylesIn = 0;
        std::string unexpected;
        for (const auto& u : d.removed) {
            if (u.rfind("content.xml: office:body/office:text/<text:", 0) == 0) ++paragraphsOut;
            else unexpected += "\n  - " + u;
        }
        for (const auto& u : d.added) {
            if (u.rfind("content.xml: office:body/office:text/<text:", 0) == 0) ++paragraphsIn;
            else if (u.rfind("content.xml: office:automatic-styles/<style:style style:family=\"text\" style:name=\"ORT", 0) == 0 ||
                     u == "content.xml: <office:automatic-styles></office:automatic-styles>")
                ++stylesIn;
            else unexpected += "\n  + " + u;
        }
        EXPECT_EQ(unexpected, "");
        EXPECT_EQ(paragraphsOut, first == last ? 1u : 2u) << d.summary;
        EXPECT_EQ(paragraphsIn, paragraphsOut) << d.summary;
        EXPECT_LE(stylesIn, 2u) << d.summary;
        ++edited;
    }
    EXPECT_GT(edited, 5);
}
