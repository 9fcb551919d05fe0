#pragma once
// The shared checker every edit test goes through: the transaction gives the expected document;
// its inverse restores the original (deep-equal, and every block the edit did not change is the
// very same record, before and after); the transaction read back from its JSON form gives the
// same result; the result survives a JSON round trip of the whole document.
#include <gtest/gtest.h>

#include "fixture.h"

namespace oru::model::fixture {

TransactionResult check_edit(const DocPtr& before, const Transaction& tr, const DocPtr& expected);

}  // namespace oru::model::fixture
