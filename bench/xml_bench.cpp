// Parse speed into records: ours against libxml2 (budget: at least 3x) and pugixml, on the main
// parts of real documents (word/document.xml of every .docx and content.xml of every .odt in the
// shared corpus, extracted with unzip), or on a synthetic OOXML-like document when the corpus is
// absent. Rounds of the three parsers are interleaved and the median round counts, because this
// machine is shared and its speed moves between runs.
//
//   bench_xml [corpus dir] [rounds]
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "xml/parser.h"

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns all it wrote to standard output; a failed start
// gives an empty string, and the exit status is not read.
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

std::string shell_quote(const std::string& s) {
    std::string q = "'";
    // Wraps s in single quotes and turns each quote inside into '\'' so the shell sees one word:
    // it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Reads the docx folder, then the odt folder, each in sorted path order so the part list is the
// same from run to run; a missing folder is skipped, and a missing dir gives no parts.
std::vector<std::string> corpus_parts(const fs::path& dir) {
    std::vector<std::string> parts;
    if (!fs::is_directory(dir)) return parts;
    for (const auto& [sub, part] : {std::pair{"docx", "word/document.xml"}, std::pair{"odt", "content.xml"}}) {
        if (!fs::is_directory(dir / sub)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir / sub)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            // Only the file path is quoted; the part name is a fixed literal. An empty result,
            // whether the file lacks the part or unzip failed, skips the file.
            std::string text = run("unzip -p " + shell_quote(f.string()) + " " + part + " 2>/dev/null");
            if (text.empty()) continue;
            // Only parts every parser accepts, so all three do the same work.
            xmlDoc* d = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            if (!d) continue;
            xmlFreeDoc(d);
            try {
                oru::xml::parse(text);
            } catch (...) {
                continue;
            }
            parts.push_back(std::move(text));
        }
    }
    return parts;
}

// About 8 MB shaped like a Word body: paragraphs of runs with properties and text.
std::vector<std::string> synthetic_parts() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>";
    // 20000 copies of one paragraph, each numbered so no two are equal.
    for (int i = 0; i < 20000; ++i) {
        s += "<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00D4E5F6\"><w:pPr><w:pStyle w:val=\"Normal\"/>"
             "<w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr>"
             "<w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>Paragraph ";
        s += std::to_string(i);
        s += " with some text &amp; an entity</w:t></w:r><w:r><w:t xml:space=\"preserve\"> and a second run "
             "of ordinary words to make it longer.</w:t></w:r></w:p>";
    }
    s += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    // The whole synthetic document is one part.
    return {s};
}

// Elapsed time on the steady clock, which doesn't jump when the system clock is set.
double seconds(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Takes the element at size / 2 after sorting, so for an even count it is the upper of the two
// middle values: 4 rounds give the third fastest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The directory comes from the first argument; without one, the ORU_CORPUS_DIR environment
    // variable overrides the build-time default.
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(ORU_CORPUS_DIR);
    int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    if (const char* env = std::getenv("ORU_CORPUS_DIR"); env && argc <= 1) dir = env;
    // Initialised before corpus_parts, which already calls libxml2, and cleaned up only after the
    // last parse.
    xmlInitParser();

    auto parts = corpus_parts(dir);
    const char* source = "corpus document parts";
    // Falls back to the synthetic document when no part passed the filters, including when the
    // corpus folder is absent.
    if (parts.empty()) {
        parts = synthetic_parts();
        source = "synthetic OOXML-like document";
    }
    std::size_t bytes = 0;
    for (const auto& p : parts) bytes += p.size();
    std::printf("xml parse: %zu %s, %.1f MB, %d rounds\n", parts.size(), source, bytes / 1e6, rounds);

    // Each parser adds something from its result here and the total is printed, so every parse has
    // an observable effect.
    std::size_t sink = 0;
    auto ours = [&] {
        for (const auto& p : parts) {
            auto doc = oru::xml::parse(p);
            // Ours is charged for building a tree and reading the root's children, libxml2 for
            // building and freeing a tree, and pugixml for loading into a document destroyed on
            // each iteration.
            sink += doc.root().children().size();
        }
    };
    auto libxml2 = [&] {
        for (const auto& p : parts) {
            xmlDoc* d = xmlReadMemory(p.data(), static_cast<int>(p.size()), nullptr, nullptr, XML_PARSE_NONET);
            sink += d != nullptr;
            xmlFreeDoc(d);
        }
    };
    auto pugi = [&] {
        for (const auto& p : parts) {
            pugi::xml_document d;
            sink += d.load_buffer(p.data(), p.size()).status == pugi::status_ok;
        }
    };
    ours();  // warm up every parser once
    libxml2();
    pugi();
    std::vector<double> t_ours, t_libxml2, t_pugi;
    // Each round times all three back to back, so a slow stretch of the machine falls on all three
    // alike rather than on one parser's block of rounds.
    for (int r = 0; r < rounds; ++r) {
        t_ours.push_back(seconds(ours));
        t_libxml2.push_back(seconds(libxml2));
        t_pugi.push_back(seconds(pugi));
    }
    double mb = bytes / 1e6;
    // Speed is the total megabytes over the median round time; for example, 8 MB with a median of
    // 0.02 s is 400 MB/s.
    double ours_speed = mb / median(t_ours), libxml2_speed = mb / median(t_libxml2), pugi_speed = mb / median(t_pugi);
    std::printf("  ours     %8.1f MB/s\n  libxml2  %8.1f MB/s\n  pugixml  %8.1f MB/s\n", ours_speed, libxml2_speed,
                pugi_speed);
    std::printf("  (checksum %zu)\n", sink);
    double ratio = ours_speed / libxml2_speed;
    // The budget compares our speed with libxml2's against the 3x target; pugixml is reported as
    // info only. main returns 0 whether the budget is ok or short.
    std::printf("budget xml-parse ratio=%.2f target=3 %s\n", ratio, ratio >= 3 ? "ok" : "short");
    std::printf("info xml-parse-vs-pugixml ratio=%.2f\n", ours_speed / pugi_speed);
    xmlCleanupParser();
    return 0;
}
