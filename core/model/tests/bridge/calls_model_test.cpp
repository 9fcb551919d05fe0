// The document calls through the dispatcher: create, edit, read back, undo, redo, release, and
// refusals as { code, message }.
#include <gtest/gtest.h>

#include "model/json.h"
#include "wasm/dispatch.h"

namespace {

using oru::bridge::dispatch;
using oru::model::parse_json;
using oru::model::Value;

// Dispatches one call and expects success; on failure it logs the call name, the input and the
// reply bytes and returns a default Value instead of parsing the reply.
Value ok(std::string_view name, const std::string& input) {
    auto r = dispatch(name, input);
    EXPECT_TRUE(r.ok) << name << " " << input << " -> " << r.bytes;
    return r.ok ? parse_json(r.bytes) : Value();
}

TEST(ModelCalls, CreateEditUndoRedoAndRelease) {
    Value created = ok("doc.create", R"({"body":[{"id":"p1","type":"paragraph","inlines":[{"type":"text","text":"hello","marks":{}}]}]})");
    // The handle returned by doc.create is pasted as a number into the JSON of every later call.
    std::string h = std::to_string(created.get("handle").as_int());
    // The replace from 5 to 5 inserts "!" after "hello", so the reply names p1 as changed and
    // echoes the selectionAfter at offset 6.
    Value applied = ok("tx.apply", R"({"handle":)" + h + R"(,"transaction":{"origin":"typing","time":5,"steps":[
        {"type":"replace","block":"p1","from":5,"to":5,"inlines":[{"type":"text","text":"!","marks":{}}]}],
        "selectionAfter":{"anchor":{"block":"p1","offset":6},"head":{"block":"p1","offset":6}}}})");
    EXPECT_EQ(oru::model::write_json(applied),
              R"({"changed":["p1"],"selection":{"anchor":{"block":"p1","offset":6},"head":{"block":"p1","offset":6}}})");
    EXPECT_EQ(ok("doc.block", R"({"handle":)" + h + R"(,"id":"p1"})").get("inlines").as_array()[0].get("text"), Value("hello!"));
    // The first undo reports done true and brings back "hello"; a second undo has nothing left and
    // reports done false.
    Value undone = ok("doc.undo", R"({"handle":)" + h + "}");
    EXPECT_EQ(undone.get("done"), Value(true));
    EXPECT_EQ(ok("doc.block", R"({"handle":)" + h + R"(,"id":"p1"})").get("inlines").as_array()[0].get("text"), Value("hello"));
    EXPECT_EQ(ok("doc.undo", R"({"handle":)" + h + "}").get("done"), Value(false));
    // Redo reapplies the edit and names p1 among the changed blocks; doc.json then shows "hello!"
    // again.
    EXPECT_EQ(ok("doc.redo", R"({"handle":)" + h + "}").get("changed").as_array()[0], Value("p1"));
    Value whole = ok("doc.json", R"({"handle":)" + h + "}");
    EXPECT_EQ(whole.get("stories").get("body").as_array()[0].get("inlines").as_array()[0].get("text"), Value("hello!"));
    // After release the handle is unknown, so a later doc.json is refused with
    // bridge/unknown-handle.
    ok("doc.release", R"({"handle":)" + h + "}");
    auto gone = dispatch("doc.json", R"({"handle":)" + h + "}");
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(parse_json(gone.bytes).get("code"), Value("bridge/unknown-handle"));
}

TEST(ModelCalls, RefusalsComeBackAsCodeAndMessageAndKeepTheDocument) {
    // A refused call returns ok false, and its bytes are a JSON object whose message repeats the
    // code before the detail.
    auto bad = dispatch("doc.create", R"({"body":[]})");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.bytes, R"({"code":"model/invariant","message":"model/invariant: story body holds no block"})");
    // Input that is not valid JSON is refused with json/parse-error.
    EXPECT_EQ(parse_json(dispatch("doc.create", "{").bytes).get("code"), Value("json/parse-error"));

    std::string h = std::to_string(ok("doc.create", R"({"body":[{"id":"p1","type":"paragraph"}]})").get("handle").as_int());
    // The split step on its own would succeed, but the join names a block that does not exist, so
    // the whole transaction is refused: the body still holds one block and the block n1 that the
    // split would have made is absent.
    auto refused = dispatch("tx.apply", R"({"handle":)" + h + R"(,"transaction":{"steps":[
        {"type":"split","block":"p1","offset":0,"id":"n1"},{"type":"join","a":"p1","b":"zz"}]}})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.bytes, R"({"code":"model/unknown-block","message":"model/unknown-block: no block zz"})");
    EXPECT_EQ(ok("doc.json", R"({"handle":)" + h + "}").get("stories").get("body").size(), 1u);
    EXPECT_FALSE(dispatch("doc.block", R"({"handle":)" + h + R"(,"id":"n1"})").ok);
}

}  // namespace
