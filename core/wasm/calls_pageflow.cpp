// The page flow for the page. The page measures the body's blocks and sends the numbers; the core
// decides where pages end; the page applies the result.
//   pageflow.geometry  { props, headerHeight?, footerHeight? } -> the section's page geometry
//                      (the measured heights of its default header and footer stories)
//   pageflow.flow      { geometries, heights, gaps, ... } -> { pages, sheets, tops, cols, pushes,
//                                                            splits, height }
// Malformed requests come back as pageflow/bad-input, too many pages as pageflow/limit-exceeded.
#include "base/error.h"
#include "json/json.h"
#include "pageflow/flow.h"
#include "pageflow/flow_json.h"
#include "pageflow/geometry.h"
#include "wasm/dispatch.h"

namespace oru::bridge {
namespace {

using json::Value;

double measured(const Value& input, const char* key) {
    const Value v = input.get(key);
    if (v.is_null()) return 0;
    if (!v.is_number()) throw Error("pageflow/bad-input", std::string("pageflow.geometry: ") + key + " must be a height");
    return v.as_number();
}

Registration geometry("pageflow.geometry", [](std::string_view in) {
    const Value input = json::parse_json(in);
    if (!input.is_object()) throw Error("pageflow/bad-input", "pageflow.geometry: expected { props, headerHeight?, footerHeight? }");
    pageflow::HeaderFooter heights{measured(input, "headerHeight"), measured(input, "footerHeight")};
    return json::write_json(pageflow::geometry_to_json(pageflow::geometry_from_props(input.get("props"), heights)));
});

Registration flow("pageflow.flow", [](std::string_view in) {
    const pageflow::FlowRequest request = pageflow::flow_request_from_json(json::parse_json(in));
    return json::write_json(pageflow::flow_result_to_json(pageflow::flow(request.input, request.geometries)));
});

}  // namespace
}  // namespace oru::bridge
