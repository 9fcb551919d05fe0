// The equations of the real documents in the shared corpus: every "m:oMath" and "m:oMathPara"
// of the Word parts, read and written back, must equal its source except where the writer
// normalises (run text in one "m:t" with xml:space, run properties in schema order, display
// equation properties first). Runs when the corpus is present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "omml/omml.h"
#include "xml/parser.h"
#include "xml/serializer.h"
#include "zip/zip.h"

namespace {

using namespace oru;
using xml::Node;
namespace fs = std::filesystem;

// "m:mr" is counted as an argument here so that expected rebuilds a matrix row the way it rebuilds
// an argument, one level deeper.
bool isArgumentName(std::string_view n) {
    return n == "m:e" || n == "m:num" || n == "m:den" || n == "m:sub" || n == "m:sup" || n == "m:deg" ||
           n == "m:fName" || n == "m:mr";
}

// These twelve names are the same ones readStructure types; any other name is left to the raw
// case.
bool isTypedStructure(std::string_view n) {
    static const std::string_view names[] = {"m:f",   "m:sSup", "m:sSub", "m:sSubSup", "m:rad", "m:nary",
                                             "m:d",   "m:func", "m:m",    "m:acc",     "m:bar", "m:box"};
    return std::find(std::begin(names), std::end(names), n) != std::end(names);
}

// Takes the name and attributes of `like` and gives the copy the new children.
Node build(xml::Document& doc, const Node& like, const std::vector<Node>& kids) {
    return doc.el(like.name(), like.attrs(), std::span<const Node>(kids.data(), kids.size()));
}

// The source as the writer is expected to give it back. Written apart from the writer on purpose:
// it knows only the normalisations, so any other change shows up as a difference.
Node expected(xml::Document& doc, const Node& n) {
    // Mirrors the reader and writer by hand; text directly inside an element is dropped, as
    // readArgument drops it.
    std::string_view name = n.name();
    std::vector<Node> kids;
    if (name == "m:oMath") {
        for (const Node& c : n.children())
            if (c.is_element()) kids.push_back(expected(doc, c));
        return build(doc, n, kids);
    }
    // Non-equation children first, then the equations, matching writeOMathPara.
    if (name == "m:oMathPara") {
        for (const Node& c : n.children())
            if (c.is_element() && c.name() != "m:oMath") kids.push_back(c);
        for (const Node& c : n.children())
            if (c.is_element() && c.name() == "m:oMath") kids.push_back(expected(doc, c));
        return build(doc, n, kids);
    }
    // Joins the text of every "m:t" into one, rebuilds "m:rPr" in the writer's order, and keeps
    // other children where they stood before the final "m:t".
    if (name == "m:r") {
        std::string text;
        for (const Node& c : n.children()) {
            if (!c.is_element()) continue;
            if (c.name() == "m:t") {
                text += c.text_content();
            } else if (c.name() == "m:rPr") {
                std::vector<Node> pr;
                // Takes the children of "m:rPr" that pass `pick`, in source order; the three
                // passes give leading properties, then "m:sty", then the rest.
                auto take = [&](auto pick) {
                    for (const Node& p : c.children())
                        if (p.is_element() && pick(p.name())) pr.push_back(p);
                };
                take([](std::string_view p) { return p == "m:lit" || p == "m:nor" || p == "m:scr"; });
                take([](std::string_view p) { return p == "m:sty"; });
                take([](std::string_view p) { return p != "m:lit" && p != "m:nor" && p != "m:scr" && p != "m:sty"; });
                kids.push_back(build(doc, c, pr));
            } else {
                kids.push_back(c);
            }
        }
        xml::Attr space{"xml:space", "preserve"};
        // Empty text gives an "m:t" with no text child, as run() writes it.
        Node t = text.empty() ? doc.el("m:t", {space}) : doc.el("m:t", {space}, {doc.text(text)});
        kids.push_back(t);
        return build(doc, n, kids);
    }
    if (isTypedStructure(name)) {
        for (const Node& c : n.children()) {
            if (!c.is_element()) continue;
            // Children that are not arguments, such as the properties element, are expected back
            // exactly as read.
            if (!isArgumentName(c.name())) {
                kids.push_back(c);
                continue;
            }
            std::vector<Node> items;
            // A row's cells are rebuilt with each cell's elements expected; any other argument's
            // elements are expected one by one.
            for (const Node& k : c.children())
                if (k.is_element()) items.push_back(c.name() == "m:mr" ? build(doc, k, [&] {
                    std::vector<Node> cell;
                    for (const Node& x : k.children())
                        if (x.is_element()) cell.push_back(expected(doc, x));
                    return cell;
                }())
                                                                       : expected(doc, k));
            kids.push_back(build(doc, c, items));
        }
        return build(doc, n, kids);
    }
    // Unknown elements come back unchanged, as a "mathUnknown" record returns its node.
    return n;  // kept raw
}

// The outermost equations of a tree, in document order.
void collect(const Node& n, std::vector<const Node*>& out) {
    // The search stops at the first equation on each path, so an "m:oMath" inside an "m:oMathPara"
    // is not counted again.
    if (!n.is_element()) return;
    if (n.name() == "m:oMath" || n.name() == "m:oMathPara") {
        out.push_back(&n);
        return;
    }
    for (const Node& c : n.children()) collect(c, out);
}

std::string firstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // Shows up to 60 characters before the first mismatch and 160 in all; a mismatch at 100 shows
    // characters 40 to 199 of each.
    std::size_t from = i > 60 ? i - 60 : 0;
    return "written ..." + a.substr(from, 160) + "\n  expected ..." + b.substr(from, 160);
}

TEST(OmmlCorpus, EquationsComeBackAsTheyWereRead) {
    // Without the corpus directory, or without its "docx" folder, the test passes with a note.
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !fs::is_directory(fs::path(dir) / "docx")) {
        std::printf("note: no shared corpus (ORU_CORPUS_DIR); the corpus round trip is skipped\n");
        return;
    }
    std::size_t equations = 0, files = 0, unchanged = 0;
    std::vector<std::string> differences;
    for (const auto& entry : fs::directory_iterator(fs::path(dir) / "docx")) {
        if (entry.path().extension() != ".docx") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        zip::Unzipped archive;
        // Archives that fail to unzip are skipped.
        try {
            archive = zip::unzipSync(bytes);
        } catch (const Error&) {
            continue;  // the damaged archives of the corpus
        }
        bool any = false;
        for (const auto& [name, data] : archive.entries()) {
            // Only ".xml" entries under "word/" are read; the size check keeps substr in range.
            if (name.rfind("word/", 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".xml") continue;
            xml::Document doc;
            try {
                doc = xml::parse(as_chars(data));
            } catch (const Error&) {
                continue;
            }
            std::vector<const Node*> found;
            collect(doc.root(), found);
            for (const Node* eq : found) {
                any = true;
                ++equations;
                auto rec = eq->name() == "m:oMath" ? omml::parseOMath(*eq) : omml::parseOMathPara(*eq);
                xml::Document out;
                std::string written = xml::serialize_node(omml::renderMathElement(out, *rec));
                std::string want = xml::serialize_node(expected(out, *eq));
                // Counts the equations that come back byte for byte without any normalisation.
                unchanged += written == xml::serialize_node(*eq);
                if (written != want)
                    differences.push_back(entry.path().filename().string() + " " + name + " equation " +
                                          std::to_string(equations) + ":\n  " + firstDifference(written, want));
                // Writing what was written reads back to the same text.
                auto again = xml::parse(written);
                xml::Document out2;
                EXPECT_EQ(xml::serialize_node(omml::renderMathElement(out2, *omml::parseMathElement(again.root()))),
                          written);
                EXPECT_EQ(omml::linearText(*rec), omml::linearText(*omml::parseMathElement(again.root())));
            }
        }
        // Counts only the files that held at least one equation.
        files += any;
    }
    std::printf("note: %zu equations in %zu corpus files read and written, %zu of them byte for byte\n", equations,
                files, unchanged);
    for (const auto& d : differences) std::printf("difference: %s\n", d.c_str());
    // Any difference fails the test, and so does a present corpus in which no equation was found.
    EXPECT_TRUE(differences.empty());
    EXPECT_GT(equations, 0u) << "the corpus holds equations, but none were found";
}

}  // namespace
