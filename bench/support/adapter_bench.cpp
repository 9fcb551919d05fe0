/*
 * Runs one document adapter's benchmark, described by the callbacks in an AdapterBench, over one
 * or more page counts. For each count it generates a sample and writes it to a per-process
 * temporary folder. It then times open, an unedited save, one typed word applied as a transaction,
 * and a save after that edit. It reopens the edited bytes to check that the word survived. Finally
 * it times the office suite's headless conversion of the same file and prints a budget line
 * comparing the two. Office remembers whether its profile has been built, so only the first
 * conversion pays for that untimed.
 */
#include "bench/support/adapter_bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "base/utf.h"
#include "model/node.h"
#include "model/step.h"
#include "model/transaction.h"

// Passed to posix_spawnp so `timeout` and the suite inherit this process's environment.
extern char** environ;

namespace oru::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Sorts a copy and takes index size/2, the upper middle for even counts: 3 rounds give index 1, 5
// give index 2.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall time per call, as the median over the given rounds. Callers assign f's result into a
// captured variable, so the last round's output is what remains afterwards.
template <typename F>
double timed(int rounds, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        f();
        t.push_back(since(t0));
    }
    return median(t);
}

// First executable soffice along PATH, with "/usr/bin:/bin" when PATH is unset. Empty entries are
// skipped, and the entry after the last colon is still checked because the loop runs while i <=
// size.
std::optional<fs::path> find_soffice() {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    for (std::size_t i = 0; i <= p.size();) {
        std::size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        fs::path c = fs::path(p.substr(i, j - i)) / "soffice";
        if (j > i && ::access(c.c_str(), X_OK) == 0) return c;
        i = j + 1;
    }
    return std::nullopt;
}

// Runs a program with its output discarded, killed after ten minutes; its exit status or -1.
int run_quietly(std::vector<std::string> args) {
    // Ten-minute limit, with a kill 10 s later if the program ignores the first signal.
    args.insert(args.begin(), {"timeout", "--kill-after=10", "600"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Sends the child's descriptors 1 and 2 to /dev/null. The suite, started by timeout, inherits
    // them, so conversions print nothing.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number rather than setting errno. Non-zero means no child
    // exists to wait for.
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Times the suite's conversions. The only state that changes is warm_, so the profile-building run
// happens once per Office, not once per sample.
class Office {
public:
    Office(fs::path soffice, fs::path work) : soffice_(std::move(soffice)), work_(std::move(work)) {}

    // The suite converting `file` to `format` into its own folder, start-up included: what a
    // user of a headless conversion waits for. The first call also builds the profile, untimed.
    std::optional<double> convert(const fs::path& file, const std::string& format) {
        fs::path out = work_ / "office-out";
        auto once = [&] {
            // The profile path is fixed rather than inside work_, so the folder cleanup at the end
            // of the run never removes it.
            return run_quietly({soffice_.string(), "-env:UserInstallation=file:///tmp/bench-lo-profile", "--headless",
                                "--norestore", "--convert-to", format, "--outdir", out.string(), file.string()});
        };
        if (!warm_) {
            once();
            warm_ = true;
        }
        std::error_code ec;
        // Clears earlier output so the existence check below only sees what this run wrote.
        fs::remove_all(out, ec);
        auto t0 = Clock::now();
        int rc = once();
        double t = since(t0);
        // The output is looked for under the input's own name. That holds because the caller
        // converts to the format matching the file's extension.
        fs::path written = out / file.filename();
        if (rc != 0 || !fs::exists(written)) {
            std::printf("  note: the office suite failed to convert %s (exit %d)\n", file.filename().c_str(), rc);
            return std::nullopt;
        }
        return t;
    }

private:
    fs::path soffice_, work_;
    bool warm_ = false;
};

// Joins the text of a paragraph's text inlines and puts one U+FFFC for each other inline. Two
// paragraphs therefore compare equal only when their text and the places of their other inlines
// match.
std::u16string paragraph_text(const model::Block& b) {
    std::u16string s;
    for (const auto& in : b.inlines) s += in->type == model::InlineType::Text ? in->text : std::u16string(1, u'\uFFFC');
    return s;
}

// The body paragraph halfway through the document that has some text, and where its middle word
// starts: where the typed word goes.
struct EditPoint {
    std::string block;
    std::int64_t offset = 0;
};

// Takes the body paragraphs with at least 40 UTF-16 units and picks the one at index size/2. The
// edit goes just after the first space at or past half the text. For a 50-unit text whose first
// space from position 25 is at 27, the offset is 28. With no such space, the offset is 0.
std::optional<EditPoint> middle_paragraph(const model::Document& doc) {
    std::vector<const model::Block*> candidates;
    for (const auto& b : doc.stories.body)
        if (b->is_paragraph() && paragraph_text(*b).size() >= 40) candidates.push_back(b.get());
    if (candidates.empty()) return std::nullopt;
    const model::Block& b = *candidates[candidates.size() / 2];
    std::u16string text = paragraph_text(b);
    std::size_t space = text.find(u' ', text.size() / 2);
    return EditPoint{b.id, static_cast<std::int64_t>(space == std::u16string::npos ? 0 : space + 1)};
}

// The trailing space keeps the inserted word apart from the word that follows it.
const std::u16string kTyped = u"carefully ";

void write_file(const fs::path& p, const Bytes& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int run_adapter_bench(const AdapterBench& bench, int argc, char** argv) {
    std::vector<int> sizes;
    bool keep = false;  // --keep: leave the samples and the suite's output in the temporary folder
    for (int i = 1; i < argc; ++i) {
        // "--keep" sets the flag and any positive integer adds a page count. Anything else is
        // ignored, since atoi gives 0 or less for it.
        if (std::string(argv[i]) == "--keep") keep = true;
        else if (int n = std::atoi(argv[i]); n > 0) sizes.push_back(n);
    }
    // Both sizes when no page count was given.
    if (sizes.empty()) sizes = {100, 500};

    fs::path work = fs::temp_directory_path() / ("oru-bench-" + bench.format + "doc-" + std::to_string(::getpid()));
    fs::create_directories(work);
    auto soffice = find_soffice();
    std::optional<Office> office;
    // With no soffice found, office stays empty and each size later prints a failing budget line.
    if (soffice) office.emplace(*soffice, work);

    int status = 0;
    for (int pages : sizes) {
        auto t0 = Clock::now();
        SampleOutline outline = sample_outline(pages);
        Bytes bytes = bench.generate(outline);
        double made = since(t0);
        fs::path file = work / ("sample-" + std::to_string(pages) + "." + bench.format);
        write_file(file, bytes);
        std::printf("%s %d pages: %zu lines, %zu characters, %zu paragraphs, %zu list items, %zu tables; %.2f MB (made in %.3f s)\n",
                    bench.format.c_str(), pages, outline.lines, outline.chars, outline.paragraphs, outline.listItems,
                    outline.tables, static_cast<double>(bytes.size()) / 1e6, made);

        // Fewer rounds for bigger samples: 5 up to 100 pages, 3 above.
        const int rounds = pages <= 100 ? 5 : 3;
        std::optional<double> ours;
        {
            Opened opened;
            double open = timed(rounds, [&] { opened = bench.open(bytes); });
            std::printf("  open                 %8.3f s  (%zu body blocks; median of %d)\n", open, opened.doc->stories.body.size(), rounds);
            {
                Bytes plain;
                double save = timed(rounds, [&] { plain = bench.save(*opened.doc, opened); });
                std::printf("  save, no edit        %8.3f s  (%.2f MB)\n", save, static_cast<double>(plain.size()) / 1e6);
                // Our side of the ratio: the medians of open and unedited save. The edited save is
                // printed but not counted.
                ours = open + save;

                auto point = middle_paragraph(*opened.doc);
                // continue skips the peer conversion and the budget line for this size, and moves
                // to the next page count.
                if (!point) {
                    std::printf("error: no paragraph with text in the opened sample\n");
                    status = 1;
                    continue;
                }
                model::TransactionOptions to;
                to.origin = "typing";
                // A single run, not a median: applying the transaction once gives the edited
                // document reused below.
                auto t1 = Clock::now();
                auto edited = model::apply_transaction(
                    opened.doc, model::create_transaction({model::replace_step(point->block, point->offset, point->offset,
                                                                               {model::text_node(kTyped)})},
                                                          to));
                double edit = since(t1);
                Bytes changed;
                // Saves the edited document together with the origin taken from the first open, as
                // an editor keeping the opened file would.
                double saveEdited = timed(rounds, [&] { changed = bench.save(*edited.doc, opened); });
                std::printf("  one word typed       %8.3f s\n  save after the edit  %8.3f s  (%.2f MB)\n", edit, saveEdited,
                            static_cast<double>(changed.size()) / 1e6);
                // The saved file must hold the typed word where it was typed.
                Opened back = bench.open(changed);
                // The paragraph's text after the edit. Any body paragraph in the reopened file
                // with exactly this text counts as kept.
                auto expected = paragraph_text(*model::find_block(*edited.doc, point->block)->node);
                bool kept = false;
                for (const auto& b : back.doc->stories.body)
                    if (b->is_paragraph() && paragraph_text(*b) == expected) kept = true;
                if (!kept) {
                    std::printf("error: the file saved after the edit does not hold the edited paragraph\n");
                    status = 1;
                }
                std::printf("  open + save          %8.3f s\n", *ours);
            }
        }
        // A missing or failing peer is a failing budget line, never a silent gap.
        std::optional<double> peer = office ? office->convert(file, bench.format) : std::nullopt;
        // For example, 4.0 s for the suite against 0.16 s for ours gives 25.0, which meets the
        // target of 20.
        if (peer && ours) {
            std::printf("  office suite %s -> %s %8.3f s\n", bench.format.c_str(), bench.format.c_str(), *peer);
            double ratio = *peer / *ours;
            std::printf("budget %s-%d ratio=%.1f target=20 %s\n", bench.budget.c_str(), pages, ratio, ratio >= 20 ? "ok" : "short");
        } else {
            std::printf("budget %s-%d ratio=0 target=20 short (%s)\n", bench.budget.c_str(), pages,
                        !office ? "no peer: soffice is not installed" : !peer ? "the peer failed" : "not measured");
            status = 1;
        }
        // Flushes so each size's lines appear before the next, possibly long, size starts, even
        // when stdout is a pipe.
        std::fflush(stdout);
    }
    std::error_code ec;
    // With --keep the samples and the suite's output stay in the folder. Otherwise it is removed,
    // and errors are ignored through ec.
    if (keep) std::printf("samples kept in %s\n", work.c_str());
    else fs::remove_all(work, ec);
    return status;
}

}  // namespace oru::bench
