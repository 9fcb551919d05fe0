#pragma once
// A floating picture's place beside its paragraph's text: wrap, side, offsets and margins from the
// float record of an island's preview, in points.
#include <string>

#include "json/value.h"
#include "render/element.h"
#include "render/inlines.h"

namespace oru::render {

// Adds the float's classes and style to `b` and its picture (an img) as a child.
void lay_out_float(ElementBuilder& b, const json::Value& float_record, const std::string& url, const InlinePlace& place);

}  // namespace oru::render
