// Typing one character into a 1,000- and a 10,000-paragraph document: a one-step transaction
// (replace with an empty range) applied to the same document each time, as the editor does for
// every keystroke. Structural sharing keeps the cost flat: only the paragraph, its chunk of the
// block list and the document record are rebuilt. Prints the time per keystroke at both sizes and
//   budget model-typing-flat ratio=<t1000/t10000> target=0.5 ok|short
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "model/document.h"
#include "model/transaction.h"

namespace {

using namespace oru::model;

DocPtr make_document(int paragraphs) {
    DocumentOptions o;
    for (int i = 0; i < paragraphs; ++i) {
        std::u16string text = u"Paragraph " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                              u" with a sentence of ordinary length, as documents have.";
        o.body.push_back(paragraph_node({.id = "p" + std::to_string(i), .inlines = {text_node(text)}}));
    }
    return create_document(std::move(o));
}

void TypeOneCharacter(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DocPtr doc = make_document(n);
    Inlines typed{text_node(u"x")};
    std::size_t i = 0;
    for (auto _ : state) {
        // A different paragraph each time, spread over the whole document.
        std::string id = "p" + std::to_string((i++ * 7919) % static_cast<std::size_t>(n));
        Transaction tr = create_transaction({replace_step(id, 4, 4, typed)}, {.origin = "typing"});
        TransactionResult r = apply_transaction(doc, tr);
        benchmark::DoNotOptimize(r.doc);
    }
}
BENCHMARK(TypeOneCharacter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Keeps the CPU time per iteration of each run (steadier than wall time on a shared machine).
class Collect : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.iterations > 0)
                seconds[r.benchmark_name()] = r.cpu_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double t1000 = reporter.seconds["TypeOneCharacter/1000/min_time:0.500"];
    double t10000 = reporter.seconds["TypeOneCharacter/10000/min_time:0.500"];
    if (t1000 <= 0 || t10000 <= 0) {
        std::printf("budget model-typing-flat ratio=0 target=0.5 short (no measurement)\n");
        return 1;
    }
    std::printf("typing: %.2f us per keystroke at 1,000 paragraphs, %.2f us at 10,000\n", t1000 * 1e6, t10000 * 1e6);
    double ratio = t1000 / t10000;
    std::printf("budget model-typing-flat ratio=%.3f target=0.5 %s\n", ratio, ratio >= 0.5 ? "ok" : "short");
    return 0;
}
