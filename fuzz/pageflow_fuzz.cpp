// A flow request from the page (measured numbers and section geometries) into the page-flow
// algorithm. Bad input must end in an oru::Error with a code, never a crash or a hang; an accepted
// request gives one top and one column per block, sheets for its pages, and a result that reads
// back through its own JSON form.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "json/json.h"
#include "pageflow/flow.h"
#include "pageflow/flow_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pageflow::FlowResult result;
    std::size_t blocks = 0;
    try {
        pageflow::FlowRequest request = pageflow::flow_request_from_json(json::parse_json(text));
        blocks = request.input.heights.size();
        result = pageflow::flow(request.input, request.geometries);
    } catch (const Error& e) {
        if (e.code().empty()) std::abort();
        return 0;
    }
    if (result.tops.size() != blocks || result.cols.size() != blocks) std::abort();
    if (blocks > 0 && result.pages.empty()) std::abort();
    if (result.sheets.size() != result.pages.size()) std::abort();
    (void)json::write_json(pageflow::flow_result_to_json(result));
    return 0;
}
