// ODF lengths to twentieths of a point and back to centimetres.
#include <gtest/gtest.h>

#include "odtdoc/units.h"

using namespace oru::odtdoc;

// toTwips takes a number, an optional sign and surrounding spaces, followed by a unit. These cases
// give 1in = 1440, 1pt = 20, 1pc = 240 and 1px = 15. No unit, an unknown unit, an exponent, a
// malformed number or empty text gives nullopt.
TEST(OdtUnits, LengthsToTwips) {
    struct Case {
        const char* text;
        std::optional<double> twips;
    } cases[] = {
        {"1in", 1440}, {"2.54cm", 1440}, {"25.4mm", 1440}, {"12pt", 240}, {"1pc", 240}, {"4px", 60},
        {" 1.5 in ", 2160}, {"-0.5in", -720}, {".5in", 720}, {"0cm", 0},
        {"1", std::nullopt}, {"cm", std::nullopt}, {"1em", std::nullopt}, {"1e3cm", std::nullopt}, {"", std::nullopt},
        {"1..2cm", std::nullopt}, {"50%", std::nullopt},
    };
    for (const auto& c : cases) {
        auto v = toTwips(c.text);
        ASSERT_EQ(v.has_value(), c.twips.has_value()) << c.text;
        if (v) {
            EXPECT_NEAR(*v, *c.twips, 1e-9) << c.text;
        }
    }
    EXPECT_EQ(modelTwips("2cm"), 1134);
    EXPECT_EQ(optTwips(std::nullopt), std::nullopt);
}

// toCm rounds to the given number of places and drops trailing zeros. For example, 1134 twips is
// 2.00025cm, so 3 places give 2cm and 4 give 2.0003cm. The cases show cmPage rounds to 3 places
// (16839 gives 29.7018, written 29.702) and cmText to 4.
TEST(OdtUnits, TwipsToCentimetres) {
    EXPECT_EQ(toCm(1440, 4), "2.54cm");
    EXPECT_EQ(toCm(1134, 3), "2cm");
    EXPECT_EQ(toCm(1134, 4), "2.0003cm");
    EXPECT_EQ(toCm(0, 3), "0cm");
    EXPECT_EQ(toCm(-720, 4), "-1.27cm");
    EXPECT_EQ(toCm(-0.00001, 3), "0cm");
    EXPECT_EQ(cmPage(16838), "29.7cm");
    EXPECT_EQ(cmPage(16839), "29.702cm");
    EXPECT_EQ(cmText(567), "1.0001cm");
}
