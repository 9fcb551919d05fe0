// The ODT adapter on a 100-page and a 500-page document (open, save, save after one typed word)
// against the office suite's headless odt -> odt conversion of the same file.
//
//   bench_odtdoc [pages...]
#include "bench/support/adapter_bench.h"

#include "odtdoc/odtdoc.h"

int main(int argc, char** argv) {
    oru::bench::AdapterBench b;
    b.format = "odt";
    b.budget = "odt-adapter";
    b.generate = oru::bench::sample_odt;
    b.open = [](oru::ByteView bytes) {
        auto r = oru::odtdoc::open(bytes);
        return oru::bench::Opened{r.doc, r.origin};
    };
    b.save = [](const oru::model::Document& doc, const oru::bench::Opened& opened) {
        oru::odtdoc::SaveOptions o;
        o.now = "2026-12-13T20:00:00Z";
        return oru::odtdoc::save(doc, *std::static_pointer_cast<const oru::odtdoc::Origin>(opened.origin), o).bytes;
    };
    return oru::bench::run_adapter_bench(b, argc, argv);
}
