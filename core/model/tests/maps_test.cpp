// Position maps of the steps, from tables of (position, association, expected) rows.
#include <gtest/gtest.h>

#include "fixture.h"

namespace oru::model {
namespace {
using namespace fixture;

struct Row {
    Position pos;
    int assoc;
    Position expected;
};

void expect_rows(const TransactionResult& r, const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        Position got = map_position(r.maps, row.pos, row.assoc);
        EXPECT_EQ(got, row.expected) << row.pos.block << "@" << row.pos.offset << " assoc " << row.assoc << " gave "
                                     << got.block << "@" << got.offset;
    }
}

TEST(PositionMaps, Replace) {
    DocPtr d = doc({p("p1", "hello world"), p("p2", "x")});
    // "hello world" -> "hello, big world": [5, 6) replaced by ", big " (6 units for 1).
    auto r = apply_transaction(d, tx({replace_step("p1", 5, 6, {t(", big ")})}));
    expect_rows(r, {{{"p1", 0}, 1, {"p1", 0}},
                    {{"p1", 4}, -1, {"p1", 4}},
                    {{"p1", 5}, -1, {"p1", 5}},
                    {{"p1", 5}, 1, {"p1", 11}},
                    {{"p1", 6}, -1, {"p1", 5}},
                    {{"p1", 6}, 1, {"p1", 11}},
                    {{"p1", 7}, 1, {"p1", 12}},
                    {{"p1", 11}, -1, {"p1", 16}},
                    {{"p2", 1}, -1, {"p2", 1}}});
    // A caret at an insertion point stays before the text with -1 and goes after it with 1.
    auto ins = apply_transaction(d, tx({replace_step("p1", 3, 3, {t("XY")})}));
    expect_rows(ins, {{{"p1", 3}, -1, {"p1", 3}}, {{"p1", 3}, 1, {"p1", 5}}, {{"p1", 4}, -1, {"p1", 6}}});
}

TEST(PositionMaps, SplitAndJoin) {
    DocPtr d = doc({p("p1", "hello"), p("p2", "world")});
    auto s = apply_transaction(d, tx({split_step("p1", 2, "n1")}));
    expect_rows(s, {{{"p1", 1}, 1, {"p1", 1}},
                    {{"p1", 2}, -1, {"p1", 2}},
                    {{"p1", 2}, 1, {"n1", 0}},
                    {{"p1", 5}, -1, {"n1", 3}},
                    {{"p2", 3}, 1, {"p2", 3}}});
    auto j = apply_transaction(d, tx({join_step("p1", "p2")}));
    expect_rows(j, {{{"p1", 5}, 1, {"p1", 5}}, {{"p2", 0}, -1, {"p1", 5}}, {{"p2", 4}, 1, {"p1", 9}}});
    // Split at 0 then the caret at the split point (association 1) ends at the start of the new one.
    auto z = apply_transaction(d, tx({split_step("p1", 0, "n1")}));
    expect_rows(z, {{{"p1", 0}, 1, {"n1", 0}}, {{"p1", 0}, -1, {"p1", 0}}});
}

TEST(PositionMaps, RemoveBlocks) {
    DocPtr d = doc({p("p1", "abc"), p("p2", "x"), grid("t1", 1, 1), p("p4", "end")});
    auto r = apply_transaction(d, tx({remove_blocks_step({"p2", "t1"})}));
    expect_rows(r, {{{"p2", 1}, -1, {"p1", 3}},
                    {{"p2", 0}, 1, {"p4", 0}},
                    {{"t1.p00", 1}, -1, {"p1", 3}},
                    {{"t1.p00", 1}, 1, {"p4", 0}},
                    {{"p4", 2}, 1, {"p4", 2}}});
    // At the end of the story a removed block maps to the end of the block before either way.
    auto tail = apply_transaction(d, tx({remove_blocks_step({"p4"})}));
    expect_rows(tail, {{{"p4", 2}, 1, {"t1", 0}}, {{"p4", 2}, -1, {"t1", 0}}});
    auto head = apply_transaction(d, tx({remove_blocks_step({"p1"})}));
    expect_rows(head, {{{"p1", 2}, -1, {"p2", 0}}});
}

TEST(PositionMaps, ComposeInStepOrder) {
    DocPtr d = doc({p("p1", "hello")});
    auto r = apply_transaction(d, tx({replace_step("p1", 0, 0, {t(">> ")}), split_step("p1", 4, "n1")}));
    expect_rows(r, {{{"p1", 1}, 1, {"n1", 0}}, {{"p1", 0}, -1, {"p1", 0}}, {{"p1", 5}, 1, {"n1", 4}}});
}

TEST(PositionMaps, StepsWithoutMovementKeepPositions) {
    DocPtr d = doc({p("p1", "hello")});
    auto r = apply_transaction(d, tx({mark_step("p1", 0, 2, bold(), {}), set_block_step("p1", json(R"({"props":{"align":"right"}})")),
                                      insert_blocks_step(Container::story("body"), 0, {p("n1")})}));
    expect_rows(r, {{{"p1", 3}, 1, {"p1", 3}}, {{"p1", 3}, -1, {"p1", 3}}});
}

}  // namespace
}  // namespace oru::model
