#pragma once
// JSON text for the model's records (core/json).
#include "json/json.h"
#include "model/value.h"

namespace oru::model {
using json::parse_json;
using json::write_json;
}  // namespace oru::model
