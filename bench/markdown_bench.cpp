// Markdown parse + HTML render speed: ours against cmark-gfm with its table, strikethrough,
// autolink and task-list extensions (budget: at least as fast) and md4c in its GitHub dialect
// (printed for reference), on the real Markdown documents of the shared corpus (or a synthetic
// document when it is absent). Rounds are interleaved and the median counts, because this machine
// is shared. Then the pathological inputs at two sizes: a linear parser takes about 4 times as
// long for 4 times the text. Those are timed in this thread's CPU time, median of several runs,
// so that other programs on the machine inflate neither size (the growth of instruction counts,
// measured with callgrind on the same inputs, is the load-free check); the worst growth over
// linear is the budget markdown-linear (at most 2). Each of those runs starts from a heap that has
// given its free pages back to the system (malloc_trim, outside the timed part): otherwise the
// allocator keeps the small input's pages from one run to the next but returns the big input's,
// and the big one alone pays for faulting its memory in again — a difference between the two
// sizes that comes from the allocator's thresholds, not from the parser. This way both sizes pay
// for the memory they use, so memory that grows faster than the text still shows.
//
//   bench_markdown [rounds]
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#ifdef ORU_HAVE_MD4C
#include <md4c-html.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "markdown/md.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> documents() {
    std::vector<std::string> docs;
    fs::path dir = fs::path(ORU_CORPUS_DIR) / "markdown";
    if (fs::is_directory(dir)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".md") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            docs.push_back(s.str());
        }
    }
    if (docs.empty()) {
        std::string s;
        for (int i = 0; i < 2000; ++i)
            s += "## Section " + std::to_string(i) + "\n\nSome *emphasis*, **strong** text, `code`, a [link](http://example.com/" +
                 std::to_string(i) + ") and www.example.org.\n\n- item one\n- item [ref][r]\n\n| a | b |\n|---|--:|\n| 1 | 2 |\n\n```\ncode " +
                 std::to_string(i) + "\n```\n\n[r]: /url\n\n";
        docs.push_back(s);
    }
    return docs;
}

double seconds(const std::function<void()>& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// CPU time of this thread, which does not advance while another process has the core.
double threadSeconds(const std::function<void()>& f) {
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    double t0 = now();
    f();
    return now() - t0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

oru::markdown::Options ourOptions() {
    oru::markdown::Options o;
    o.maxNodes = oru::markdown::kUnlimited;  // the big manual has more nodes than a page needs
    return o;
}

std::size_t ours(const std::string& text) {
    static const oru::markdown::Options o = ourOptions();
    return oru::markdown::renderHtml(oru::markdown::parse(text, o), o).size();
}

std::size_t cmarkGfm(const std::string& text) {
    cmark_parser* p = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
        if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name)) cmark_parser_attach_syntax_extension(p, ext);
    cmark_parser_feed(p, text.data(), text.size());
    cmark_node* doc = cmark_parser_finish(p);
    char* html = cmark_render_html(doc, CMARK_OPT_UNSAFE, cmark_parser_get_syntax_extensions(p));
    std::size_t n = std::strlen(html);
    free(html);
    cmark_node_free(doc);
    cmark_parser_free(p);
    return n;
}

#ifdef ORU_HAVE_MD4C
void append(const MD_CHAR* s, MD_SIZE n, void* out) { static_cast<std::string*>(out)->append(s, n); }

std::size_t md4c(const std::string& text) {
    std::string out;
    md_html(text.data(), static_cast<MD_SIZE>(text.size()), append, &out, MD_DIALECT_GITHUB, 0);
    return out.size();
}
#endif

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    cmark_gfm_core_extensions_ensure_registered();
    std::vector<std::string> docs = documents();
    double mb = 0;
    for (const auto& d : docs) mb += d.size() / 1e6;
    std::printf("markdown parse+render: %zu documents, %.2f MB, %d rounds\n", docs.size(), mb, rounds);

    std::vector<double> tOurs, tCmark, tMd4c;
    std::size_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        tOurs.push_back(seconds([&] { for (const auto& d : docs) sink += ours(d); }));
        tCmark.push_back(seconds([&] { for (const auto& d : docs) sink += cmarkGfm(d); }));
#ifdef ORU_HAVE_MD4C
        tMd4c.push_back(seconds([&] { for (const auto& d : docs) sink += md4c(d); }));
#endif
    }
    double oursSpeed = mb / median(tOurs), cmarkSpeed = mb / median(tCmark);
    std::printf("  ours       %8.1f MB/s\n  cmark-gfm  %8.1f MB/s\n", oursSpeed, cmarkSpeed);
    if (!tMd4c.empty()) std::printf("  md4c       %8.1f MB/s\n", mb / median(tMd4c));
    std::printf("  (checksum %zu)\n", sink);
    double ratio = oursSpeed / cmarkSpeed;
    std::printf("budget markdown ratio=%.2f target=1 %s\n", ratio, ratio >= 1 ? "ok" : "short");
    if (!tMd4c.empty()) std::printf("info markdown-vs-md4c ratio=%.2f\n", oursSpeed / (mb / median(tMd4c)));

    // Growth on pathological inputs: time for 4n over time for n (about 4 when linear).
    struct Case {
        const char* name;
        std::function<std::string(std::size_t)> make;
    };
    const Case cases[] = {
        {"nested strong emph", [](std::size_t n) { return repeat("*a **a ", n) + "b" + repeat(" a** a*", n); }},
        {"emph closers without openers", [](std::size_t n) { return repeat("a_ ", n); }},
        {"emph openers without closers", [](std::size_t n) { return repeat("_a ", n); }},
        {"link closers without openers", [](std::size_t n) { return repeat("a]", n); }},
        {"link openers without closers", [](std::size_t n) { return repeat("[a", n); }},
        {"mismatched openers and closers", [](std::size_t n) { return repeat("*a_ ", n); }},
        {"openers and closers multiple of 3", [](std::size_t n) { return "a**b" + repeat("c* ", n); }},
        {"link openers and emph closers", [](std::size_t n) { return repeat("[ a_", n); }},
        {"pattern [ (]( repeated", [](std::size_t n) { return repeat("[ (](", n); }},
        {"image openers around links", [](std::size_t n) { return repeat("![[]()", n); }},
        {"nested brackets", [](std::size_t n) { return repeat("[", n) + "a" + repeat("]", n); }},
        {"nested block quotes", [](std::size_t n) { return repeat("> ", n) + "a"; }},
        {"backticks", [](std::size_t n) {
             std::string s;
             for (std::size_t i = 1; i < n / 20; ++i) {
                 s += 'e';
                 s.append(i, '`');
             }
             return s;
         }},
        {"unclosed links A", [](std::size_t n) { return repeat("[a](<b", n); }},
        {"unclosed links B", [](std::size_t n) { return repeat("[a](b", n); }},
        {"unclosed <!--", [](std::size_t n) { return "</" + repeat("<!--", n); }},
        {"many references", [](std::size_t n) {
             std::string s;
             for (std::size_t i = 0; i < n; ++i) {
                 s += '[';
                 s += std::to_string(i);
                 s += "]: u\n";
             }
             return s + repeat("[1] ", n);
         }},
        {"many table rows", [](std::size_t n) { return "| a | b |\n|---|---|\n" + repeat("| x |\n", n); }},
    };
    oru::markdown::Options unlimited;
    unlimited.maxNodes = unlimited.maxDepth = unlimited.maxUrlLength = oru::markdown::kUnlimited;
    double worst = 0;
    for (const Case& c : cases) {
        std::string small = c.make(20000), big = c.make(80000);
        auto time = [&](const std::string& s) {
            std::vector<double> t;
            for (int r = 0; r < 5; ++r) {
#ifdef __GLIBC__
                malloc_trim(0);
#endif
                t.push_back(threadSeconds([&] {
                    sink += oru::markdown::renderHtml(oru::markdown::parse(s, unlimited), unlimited).size();
                }));
            }
            return median(t);
        };
        double tSmall = time(small), tBig = time(big);
        double growth = tBig / std::max(tSmall, 1e-6);
        worst = std::max(worst, growth / (double(big.size()) / small.size()));
        std::printf("  scaling %-36s x%.1f text -> x%.1f time\n", c.name, double(big.size()) / small.size(), growth);
    }
    // Growth over linear: 1 for a linear parser; a quadratic one gives about 4 here.
    std::printf("budget markdown-linear ratio=%.2f target=2 %s\n", worst, worst <= 2 ? "ok" : "short");
    return 0;
}
