// Every XML part of the real documents in the shared corpus: our records must agree with
// libxml2's tree (element count, attribute count without namespace declarations, text), and
// serializing then parsing again must give the same records. Runs when the corpus is present.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "xml/tests/dump.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command and returns all it writes to standard output, read in 64 KB chunks. If
// popen fails the result is empty, and pclose's exit status is discarded, so a failed unzip shows
// only as an empty extraction directory.
std::string run(const std::string& command) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (!f) return out;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

// Wraps s in single quotes and turns each embedded quote into '\'', which closes the quote, adds
// an escaped quote and reopens it. For example, it's.docx becomes 'it'\''s.docx', one shell word.
std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Totals taken from one tree so the same numbers can be compared between our records and
// libxml2's: elements, attributes, and all text joined in document order.
struct Counts {
    std::size_t elements = 0, attrs = 0;
    std::string text;
};

// Depth-first over our records. A text record adds its value and stops; an element counts itself
// and its attributes other than xmlns and xmlns:* declarations, which libxml2 keeps as namespace
// definitions rather than in its property list.
void count_ours(const oru::xml::Node& n, Counts& c) {
    if (n.is_text()) {
        c.text += n.value();
        return;
    }
    ++c.elements;
    for (const auto& a : n.attrs())
        if (a.name != "xmlns" && a.name.substr(0, 6) != "xmlns:") ++c.attrs;
    for (const auto& k : n.children()) count_ours(k, c);
}

// Walks a libxml2 sibling chain and recurses into element children. Comments, PIs and other node
// kinds add nothing, matching what our parser leaves out.
void count_theirs(xmlNode* n, Counts& c) {
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            ++c.elements;
            for (xmlAttr* a = n->properties; a; a = a->next) ++c.attrs;
            count_theirs(n->children, c);
        } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            // CDATA content is appended like plain text, as our parser makes CDATA an ordinary
            // text record.
            c.text += reinterpret_cast<const char*>(n->content);
        } else if (n->type == XML_ENTITY_REF_NODE) {
            // A declared entity libxml2 did not expand: we keep the reference as written.
            c.text += "&" + std::string(reinterpret_cast<const char*>(n->name)) + ";";
        }
    }
}

// Line ends: libxml2 normalises them as XML 1.0 asks; our records keep the text as written.
std::string normalise_line_ends(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A lone CR and a CR LF pair each become one LF, so "a\r\nb\rc" gives "a\nb\nc".
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string read_file(const fs::path& p) {
    std::string out;
    // Binary mode hands both parsers the bytes unchanged, line ends included; an unreadable file
    // yields an empty string.
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

TEST(XmlCorpus, AgreesWithLibxml2OnRealParts) {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    // When the variable is unset, the docx folder is missing or unzip is not found, the test
    // returns and passes without comparing anything.
    if (!dir || !fs::is_directory(fs::path(dir) / "docx") || std::system("command -v unzip >/dev/null 2>&1") != 0) {
        std::printf("note: corpus or unzip not available; nothing to compare\n");
        return;
    }
    // The process id keeps concurrent runs apart; the directory is emptied and recreated for every
    // archive, so parts never mix between documents.
    fs::path tmp = fs::temp_directory_path() / ("oru-xml-corpus-" + std::to_string(::getpid()));
    std::size_t parts = 0, bytes = 0;
    for (const char* sub : {"docx", "odt"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / sub)) {
            std::string file = entry.path().string();
            fs::remove_all(tmp);
            fs::create_directories(tmp);
            // Only .xml and .rels members are extracted. -o overwrites without asking, and unzip's
            // errors are silenced.
            run("unzip -qq -o " + shell_quote(file) + " '*.xml' '*.rels' -d " + shell_quote(tmp.string()) + " 2>/dev/null");
            for (const auto& part : fs::recursive_directory_iterator(tmp)) {
                std::string name = part.path().filename().string();
                // Parts whose file name contains '[' are skipped along with non-XML files and
                // those over 512 KB.
                bool is_xml = part.is_regular_file() && (name.ends_with(".xml") || name.ends_with(".rels"));
                // Parts above 512 KB are left to the benchmark, to keep this test quick.
                if (!is_xml || name.find('[') != std::string::npos || part.file_size() > 512 * 1024) continue;
                std::string text = read_file(part.path());
                std::string where = file + " " + fs::relative(part.path(), tmp).string();
                // Network access is off and libxml2's messages are muted. A null result means
                // libxml2 refused the part, which is then skipped without being counted.
                xmlDoc* theirs = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
                if (!theirs) continue;  // not well-formed: nothing to compare with
                Counts want, got;
                count_theirs(xmlDocGetRootElement(theirs), want);
                xmlFreeDoc(theirs);
                try {
                    auto doc = oru::xml::parse(text);
                    count_ours(doc.root(), got);
                    // Serializing and parsing again must give records equal to the first parse
                    // under Node's structural ==.
                    auto again = oru::xml::parse(oru::xml::serialize(doc.root()));
                    EXPECT_EQ(again.root(), doc.root()) << where;
                } catch (const oru::xml::XmlParseError& e) {
                    // libxml2 accepted this part, so our refusal is a failure; the counts are then
                    // not compared.
                    ADD_FAILURE() << where << ": " << e.what();
                    continue;
                }
                EXPECT_EQ(got.elements, want.elements) << where;
                EXPECT_EQ(got.attrs, want.attrs) << where;
                // Only our text is normalised, since libxml2 has already normalised line ends in
                // its text.
                EXPECT_TRUE(normalise_line_ends(got.text) == want.text) << where;
                ++parts;
                bytes += text.size();
            }
        }
    }
    fs::remove_all(tmp);
    std::printf("compared %zu parts, %zu bytes\n", parts, bytes);
    // More than 100 parts must be compared, so a corpus that extracts to nothing fails instead of
    // passing silently.
    EXPECT_GT(parts, 100u);
}

}  // namespace
