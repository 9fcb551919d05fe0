// The DOCX adapter on a 100-page and a 500-page document (open, save, save after one typed word)
// against the office suite's headless docx -> docx conversion of the same file.
//
//   bench_docxdoc [pages...]
#include "bench/support/adapter_bench.h"

#include "docxdoc/docxdoc.h"

int main(int argc, char** argv) {
    oru::bench::AdapterBench b;
    b.format = "docx";
    b.budget = "docx-adapter";
    b.generate = oru::bench::sample_docx;
    b.open = [](oru::ByteView bytes) {
        auto r = oru::docxdoc::open(bytes);
        return oru::bench::Opened{r.doc, r.origin};
    };
    b.save = [](const oru::model::Document& doc, const oru::bench::Opened& opened) {
        oru::docxdoc::SaveOptions o;
        o.now = "2026-12-13T20:00:00Z";
        return oru::docxdoc::save(doc, *std::static_pointer_cast<const oru::docxdoc::Origin>(opened.origin), o).bytes;
    };
    return oru::bench::run_adapter_bench(b, argc, argv);
}
