#pragma once
// The adapter benchmark shared by the DOCX and ODT programs: for a 100-page and a 500-page sample,
// the time to open it through the format adapter, to save it with no edit, and to save it after
// one typed word, beside the office suite's headless conversion of the same file to the same
// format; then one budget line per size: the suite's seconds over our open + save seconds.
#include <functional>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "bench/support/sample_document.h"
#include "model/document.h"

namespace oru::bench {

struct Opened {
    model::DocPtr doc;
    std::shared_ptr<const void> origin;  // the adapter's origin record, type-erased
};

struct AdapterBench {
    std::string format;  // "docx" or "odt": the file extension and the office suite's filter
    std::string budget;  // budget name prefix: "docx-adapter" gives docx-adapter-100, ...
    std::function<Bytes(const SampleOutline&)> generate;
    std::function<Opened(ByteView)> open;
    std::function<Bytes(const model::Document&, const Opened&)> save;
};

// Runs the benchmark; the exit status of the program (1 when a saved file lost the edit).
int run_adapter_bench(const AdapterBench& bench, int argc, char** argv);

}  // namespace oru::bench
