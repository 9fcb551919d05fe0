#pragma once
// The model's open-ended records are JSON values (core/json).
#include "json/value.h"

namespace oru::model {
using json::deep_equal;
using json::Value;
}  // namespace oru::model
