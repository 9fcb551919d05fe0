#pragma once
// The JSON form of the page flow, as the page sends and reads it: the field names in camel
// case (columnBreaks, noteGap, endnotePage, endFirst), geometries as { width, height, top, right,
// bottom, left, header, footer, columns?, type, sided, balance?, section?, follow? }. Readers refuse
// a description of the wrong shape with "pageflow/bad-input", naming the field.
#include <vector>

#include "json/value.h"
#include "pageflow/flow_types.h"
#include "pageflow/geometry.h"

namespace oru::pageflow {

PageGeometry geometry_from_json(const json::Value& v);
json::Value geometry_to_json(const PageGeometry& g);

// { geometries: [...], heights: [...], ...the other flow input fields, each optional but heights }.
struct FlowRequest {
    FlowInput input;
    std::vector<PageGeometry> geometries;
};
FlowRequest flow_request_from_json(const json::Value& v);

json::Value flow_result_to_json(const FlowResult& r);

}  // namespace oru::pageflow
