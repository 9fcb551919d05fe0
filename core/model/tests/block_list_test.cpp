// The chunked block list against a plain vector: every splice and set gives the same sequence,
// and an edit leaves the list it came from as it was.
#include <gtest/gtest.h>

#include <random>

#include "fixture.h"

namespace oru::model {
namespace {

// Collects ids by iterating the list, then checks that indexed access returns the same id at each
// position, so one call tests both ways of reading.
std::vector<std::string> ids(const BlockList& l) {
    std::vector<std::string> out;
    for (const auto& b : l) out.push_back(b->id);
    for (std::size_t i = 0; i < l.size(); ++i) EXPECT_EQ(l[i]->id, out[i]);
    return out;
}

TEST(BlockList, MatchesAVectorThroughRandomEdits) {
    // A fixed seed keeps the random edit sequence the same on every run.
    std::mt19937 rng(7);
    std::vector<BlockPtr> model;
    BlockList list;
    int next = 0;
    for (int round = 0; round < 3000; ++round) {
        std::size_t n = model.size();
        // The position runs from 0 to n inclusive, so appending at the end is also covered.
        std::size_t at = n ? rng() % (n + 1) : 0;
        // The removed count is below 90 and never runs past the end: with n = 10 and at = 7 it is
        // rng() % 4, from 0 to 3; at the end nothing is removed.
        std::size_t remove = at < n ? rng() % std::min<std::size_t>(n - at + 1, 90) : 0;
        std::vector<BlockPtr> insert;
        // Every seventh round inserts up to 149 blocks at once, while the other rounds insert 0 to
        // 3.
        std::size_t count = rng() % (round % 7 == 0 ? 150 : 4);
        for (std::size_t i = 0; i < count; ++i) insert.push_back(fixture::p("b" + std::to_string(next++)));
        // A copy taken before the splice; its ids are read again after this round's splice and set
        // to show that neither changed it.
        BlockList before = list;
        std::vector<std::string> before_ids = ids(before);
        list = list.splice(at, remove, insert);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at), model.begin() + static_cast<std::ptrdiff_t>(at + remove));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
        // Every third round also replaces one block with a new record under a fresh id, checking
        // set alongside splice.
        if (!model.empty() && round % 3 == 0) {
            std::size_t i = rng() % model.size();
            model[i] = fixture::p("s" + std::to_string(next++));
            list = list.set(i, model[i]);
        }
        ASSERT_EQ(list.size(), model.size());
        ASSERT_EQ(list.to_vector(), model);
        ASSERT_EQ(ids(before), before_ids);
    }
}

TEST(BlockList, SettingTheSameBlockKeepsTheList) {
    BlockList l({fixture::p("a"), fixture::p("b")});
    // Setting a slot to the block it already holds, or splicing with nothing removed and nothing
    // inserted, must give a list that same() accepts, while a new record with the same id must
    // not.
    EXPECT_TRUE(l.set(1, l[1]).same(l));
    EXPECT_TRUE(l.splice(1, 0, {}).same(l));
    EXPECT_FALSE(l.set(1, fixture::p("b")).same(l));
}

}  // namespace
}  // namespace oru::model
