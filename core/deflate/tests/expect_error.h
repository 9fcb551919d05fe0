#pragma once
#include <gtest/gtest.h>

#include <string>

#include "base/error.h"

namespace oru::deflate::testing {

// Runs f and checks that it raises the codec error with this code, errno and message.
template <class F>
void expectError(F&& f, const std::string& code, int errnoValue, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "expected " << code << " (" << message << ")";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), code) << e.what();
        EXPECT_EQ(e.errno_value(), errnoValue) << e.what();
        EXPECT_EQ(std::string(e.what()), message);
    }
}

}  // namespace oru::deflate::testing
