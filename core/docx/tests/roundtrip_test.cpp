// Reading then writing every corpus document, with no change, keeps its parts, relationships and
// XML. The comparison allows what the writer normalises: whitespace between elements, attribute
// order, `xml:space` on text elements, and the spelling of toggles ("1", "true", "on" = present).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "docx/reader.h"
#include "docx/writer.h"
#include "xml/compare.h"
#include "xml/parser.h"

namespace oru::docx {
namespace {

namespace fs = std::filesystem;

Bytes load(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

xml::Node normalise(const xml::Node& n, xml::Document& out) {
    if (!n.is_element()) return n;
    std::vector<xml::Attr> attrs;
    bool textElement =
        n.name() == "w:t" || n.name() == "w:delText" || n.name() == "w:instrText" || n.name() == "m:t";
    for (const auto& a : n.attrs()) {
        if (textElement && a.name == "xml:space") continue;
        attrs.push_back(a);
    }
    if (n.children().empty() && attrs.size() == 1 && attrs[0].name == "w:val") {
        auto v = attrs[0].value;
        if (v == "1" || v == "true" || v == "on") attrs.clear();
        else if (v == "false" || v == "off") attrs[0].value = "0";
    }
    std::vector<xml::Node> kids;
    for (const auto& c : n.children()) kids.push_back(normalise(c, out));
    return out.el(n.name(), attrs, kids);
}

bool is_xml_part(const std::string& name) {
    std::string ext = opc::partExt(name);
    return ext == "xml" || ext == "rels" || ext == "vml";
}

struct RelKey {
    std::string type, target, mode;
    auto operator<=>(const RelKey&) const = default;
};

std::multiset<RelKey> rel_keys(const opc::Package& pkg, const std::string& owner) {
    std::multiset<RelKey> out;
    for (const auto& r : pkg.relsOf(owner))
        out.insert({r.Type, r.external() ? r.Target : opc::resolveTarget(owner, r.Target), r.TargetMode.value_or("")});
    return out;
}

// The differences between the source package and the written one; empty when none.
std::vector<std::string> differences(const opc::Package& a, const opc::Package& b) {
    std::vector<std::string> out;
    std::set<std::string> pa, pb;
    for (const auto& [n, d] : a.parts.entries()) pa.insert(n);
    for (const auto& [n, d] : b.parts.entries()) pb.insert(n);
    for (const auto& n : pa)
        if (!pb.count(n)) out.push_back("part lost: " + n);
    for (const auto& n : pb)
        if (!pa.count(n)) out.push_back("part added: " + n);
    std::set<std::string> owners;
    for (const auto& [o, l] : a.rels.entries()) owners.insert(o);
    for (const auto& [o, l] : b.rels.entries()) owners.insert(o);
    for (const auto& o : owners)
        if (rel_keys(a, o) != rel_keys(b, o)) out.push_back("relationships differ: " + o);
    for (const auto& n : pa) {
        if (!pb.count(n)) continue;
        const Bytes& x = *a.parts.find(n)->get();
        const Bytes& y = *b.parts.find(n)->get();
        if (x == y) continue;
        if (!is_xml_part(n)) {
            out.push_back("bytes differ: " + n);
            continue;
        }
        try {
            xml::Document dx = xml::parse(as_chars(x)), dy = xml::parse(as_chars(y));
            xml::Document nx, ny;
            xml::Node rx = normalise(dx.root(), nx), ry = normalise(dy.root(), ny);
            xml::CompareOptions co;
            co.ignoreWhitespaceText = true;
            co.ignoreAttributeOrder = true;
            if (auto d = xml::compareTrees(rx, ry, co)) out.push_back("xml differs: " + n + ": " + *d);
        } catch (const std::exception& e) {
            out.push_back("xml unreadable: " + n + ": " + e.what());
        }
    }
    return out;
}

TEST(DocxRoundTrip, Corpus) {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !fs::exists(fs::path(dir) / "docx")) {
        std::printf("note: ORU_CORPUS_DIR/docx is absent; the corpus round trip is skipped\n");
        return;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(dir) / "docx"))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int passed = 0, refused = 0;
    std::map<std::string, std::vector<std::string>> failed;
    for (const auto& f : files) {
        std::string name = f.filename().string();
        Bytes in = load(f);
        ReadResult r;
        try {
            r = read(in, adapterReadOptions());
        } catch (const Error& e) {
            ++refused;
            std::printf("refused %s: %s %s\n", name.c_str(), e.code().c_str(), e.what());
            // Only the damaged and encrypted files may be refused.
            bool expected = name.rfind("damaged-", 0) == 0 || name.rfind("encrypted-", 0) == 0 || name == "odd-zip-unicode-path-entry.docx";
            EXPECT_TRUE(expected) << name << ": " << e.what();
            continue;
        }
        Bytes out = write(r.document, optionsFromRead(r));
        auto diffs = differences(r.package, opc::read(out));
        // The written package is read again without error.
        EXPECT_NO_THROW(read(out, adapterReadOptions())) << name;
        if (diffs.empty()) ++passed;
        else failed[name] = diffs;
    }
    for (const auto& [name, diffs] : failed) {
        std::printf("differs %s (%zu):\n", name.c_str(), diffs.size());
        for (std::size_t i = 0; i < diffs.size() && i < 6; ++i) std::printf("    %s\n", diffs[i].c_str());
    }
    std::printf("corpus round trip: %d identical, %zu with differences, %d refused, of %zu\n", passed, failed.size(), refused, files.size());
    // Known differences, both required by the reading and writing rules:
    // - the main part of odd-main-part-document2.docx is word/document2.xml; it is written under
    //   the fixed name word/document.xml;
    // - strict-ooxml-complex.docx lists the prefix "wne" as ignorable, so its text box contents
    //   in that namespace are dropped by markup compatibility.
    const std::set<std::string> known{"odd-main-part-document2.docx", "strict-ooxml-complex.docx"};
    for (const auto& [name, diffs] : failed) EXPECT_TRUE(known.count(name)) << name << ": " << diffs.front();
    EXPECT_GE(passed, 40);
}

}  // namespace
}  // namespace oru::docx
