#pragma once
// Structural equality of records: the same fields with deep-equal values; `src` and `source`
// compare by identity, asset bytes by content. Identical records are equal without a walk.
#include "model/document.h"

namespace oru::model {

bool deep_equal(const Inline& a, const Inline& b);
bool deep_equal(const Block& a, const Block& b);
bool deep_equal(const Row& a, const Row& b);
bool deep_equal(const Cell& a, const Cell& b);
bool deep_equal(const BlockList& a, const BlockList& b);
bool deep_equal(const Document& a, const Document& b);

}  // namespace oru::model
