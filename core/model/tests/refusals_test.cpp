// Every refusal of the steps and of the closing checks, with its exact code and detail; a refused
// transaction leaves nothing behind (the caller keeps its document).
#include <gtest/gtest.h>

#include "fixture.h"
#include "model/model_error.h"

namespace oru::model {
namespace {
using namespace fixture;

// A body of paragraphs a "hello", b "world", a 2x2 table t1 (cells t1.r{y}c{x} holding t1.p{y}{x})
// and c "end"; list L1 has 2 levels; style S1 is used by b, S2 is based on S1; asset img1 is
// used by an image in c; section s2 starts at t1.
constexpr const char* kDoc = R"({
  "body": [
    {"id":"a","type":"paragraph","props":{},"inlines":[{"type":"text","text":"hello","marks":{}}]},
    {"id":"b","type":"paragraph","style":"S1","props":{},"list":{"listId":"L1","level":1},
     "inlines":[{"type":"text","text":"world","marks":{}}]},
    {"id":"t1","type":"table","props":{},"rows":[
      {"id":"t1.r0","props":{},"cells":[
        {"id":"t1.r0c0","props":{},"blocks":[{"id":"t1.p00","type":"paragraph","props":{},"inlines":[]}]},
        {"id":"t1.r0c1","props":{},"blocks":[{"id":"t1.p01","type":"paragraph","props":{},"inlines":[]}]}]},
      {"id":"t1.r1","props":{},"cells":[
        {"id":"t1.r1c0","props":{},"blocks":[{"id":"t1.p10","type":"paragraph","props":{},"inlines":[]}]},
        {"id":"t1.r1c1","props":{},"blocks":[{"id":"t1.p11","type":"paragraph","props":{},"inlines":[]}]}]}]},
    {"id":"c","type":"paragraph","props":{},"inlines":[
      {"type":"text","text":"a\ud83d\ude00b","marks":{}},{"type":"image","id":"im1","asset":"img1"}]},
    {"id":"i1","type":"island","kind":"object","label":"kept"}
  ],
  "sections": [{"id":"s1","start":null,"props":{}},{"id":"s2","start":"t1","props":{}}],
  "lists": {"L1":{"levels":2,"kind":"number"}},
  "styles": {"S1":{"name":"Style one","kind":"paragraph"},
             "S2":{"name":"Style two","kind":"paragraph","defined":{"base":"S1"}}},
  "assets": {"img1":{"bytes":[1,2,3],"type":"image/png"}}
})";

// One row of the refusal table. name becomes the suffix of the generated test name, and steps is
// spliced unchanged into a transaction object. message is the whole text that what() must return.
// The expected error code is read out of message itself rather than stored apart.
struct Refusal {
    const char* name;
    const char* steps;  // the JSON list of steps
    // The code is everything before the first colon, so "model/bad-step: asset img2: an asset is
    // ..." expects the code "model/bad-step". A message with no colon would make the whole text
    // the expected code, because find returns npos and substr then keeps everything.
    const char* message;
};

// Holds no state of its own; it exists so that GetParam() hands each case a Refusal.
class StepRefusals : public ::testing::TestWithParam<Refusal> {};

// Every case starts from a fresh parse of kDoc, so no case sees another case's edits. A case
// passes only when three things hold. apply_transaction throws a ModelError, its text and code
// both match, and the document dumps exactly as it did before the attempt.
TEST_P(StepRefusals, RaiseTheExactCodeAndDetail) {
    DocPtr d = document_from_json(json(kDoc));
    // Snapshot taken before the attempt. The dump text is compared afterwards rather than the
    // pointer, so any change to the caller's document shows up, whichever path the refusal took.
    std::string before = dump(*d);
    try {
        // The steps text is wrapped as an object: [{"type":"frobnicate"}] becomes
        // {"steps":[{"type":"frobnicate"}]}. tx_json runs inside the try, so a refusal raised
        // while reading the JSON is checked the same way as one raised while applying the steps.
        apply_transaction(d, tx_json(std::string(R"({"steps":)") + GetParam().steps + "}"));
        // Non-fatal, so an accepted transaction still reaches the final dump comparison. An
        // exception other than ModelError is not caught here and fails the case as an uncaught
        // exception.
        ADD_FAILURE() << "accepted: " << GetParam().steps;
    } catch (const ModelError& e) {
        // The whole message must match word for word, so its detail text (ids, offsets, ranges) is
        // part of what each row pins down.
        EXPECT_EQ(std::string(e.what()), GetParam().message);
        std::string message = GetParam().message;
        // Worked example: "model/unknown-block: no block zz" has its first colon at index 19,
        // which gives the code "model/unknown-block".
        EXPECT_EQ(e.code(), message.substr(0, message.find(':')));
    }
    // Runs on both paths, so it also catches a refusal that left partial edits behind in the
    // caller's document.
    EXPECT_EQ(dump(*d), before);
}

// Offsets count UTF-16 units. In a, "hello" runs from 0 to 5. Block c holds a, a surrogate pair,
// then b, so offset 2 falls between the two halves of the pair. The body has five top-level
// blocks, so insert indices run 0 to 5, and removing all five would empty it. The list messages
// count levels from 0: with 2 levels, level 2 is refused, and shrinking L1 to 1 level refuses b's
// level 1. style_under_another shows that a later step sees an earlier step's edit, yet the whole
// transaction is still refused.
const Refusal kRefusals[] = {
    {"unknown_step", R"([{"type":"frobnicate"}])", R"(model/bad-step: unknown step type "frobnicate")"},
    {"replace_unknown_block", R"([{"type":"replace","block":"zz","from":0,"to":0,"inlines":[]}])",
     "model/unknown-block: no block zz"},
    {"replace_not_paragraph", R"([{"type":"replace","block":"t1","from":0,"to":0,"inlines":[]}])",
     "model/bad-step: t1 is a table, not a paragraph"},
    {"replace_no_list", R"([{"type":"replace","block":"a","from":0,"to":0,"inlines":7}])",
     "model/bad-step: replace needs an inline list"},
    {"replace_past_end", R"([{"type":"replace","block":"a","from":0,"to":6,"inlines":[]}])",
     "model/bad-position: offset 6 outside a (0 to 5)"},
    {"replace_negative", R"([{"type":"replace","block":"a","from":-1,"to":0,"inlines":[]}])",
     "model/bad-position: offset -1 outside a (0 to 5)"},
    {"replace_reversed", R"([{"type":"replace","block":"a","from":3,"to":1,"inlines":[]}])",
     "model/bad-position: replace from 3 after to 1"},
    {"replace_surrogate", R"([{"type":"replace","block":"c","from":2,"to":2,"inlines":[]}])",
     "model/bad-position: offset 2 of c is inside a surrogate pair"},
    {"replace_bad_inline", R"([{"type":"replace","block":"a","from":0,"to":0,"inlines":[{"type":"break","kind":"x"}]}])",
     R"(model/bad-node: unknown break kind "x")"},
    {"replace_used_id", R"([{"type":"replace","block":"a","from":0,"to":0,"inlines":[{"type":"image","id":"im1","asset":"img1"}]}])",
     "model/duplicate-id: id im1 is already in use"},
    {"replace_id_twice",
     R"([{"type":"replace","block":"a","from":0,"to":0,"inlines":[{"type":"image","id":"n1","asset":"img1"},{"type":"image","id":"n1","asset":"img1"}]}])",
     "model/duplicate-id: id n1 is already in use"},
    {"replace_block_id", R"([{"type":"replace","block":"a","from":0,"to":0,"inlines":[{"type":"island","id":"b","kind":"field","label":"X"}]}])",
     "model/duplicate-id: id b is already in use"},
    {"mark_unknown_add", R"([{"type":"mark","block":"a","from":0,"to":1,"add":{"shout":true},"remove":[]}])",
     R"(model/bad-step: unknown mark "shout")"},
    {"mark_unknown_remove", R"([{"type":"mark","block":"a","from":0,"to":1,"add":{},"remove":["blink"]}])",
     R"(model/bad-step: unknown mark "blink")"},
    {"mark_reversed", R"([{"type":"mark","block":"a","from":2,"to":1,"add":{"bold":true},"remove":[]}])",
     "model/bad-position: mark from 2 after to 1"},
    {"setblock_island", R"([{"type":"setBlock","block":"i1","attrs":{"props":{}}}])",
     "model/bad-step: a island takes no attribute"},
    {"setblock_table_style", R"([{"type":"setBlock","block":"t1","attrs":{"style":"S1"}}])",
     R"(model/bad-step: a table takes no "style")"},
    {"setblock_paragraph_lang", R"([{"type":"setBlock","block":"a","attrs":{"lang":"fr"}}])",
     R"(model/bad-step: a paragraph takes no "lang")"},
    {"setblock_remove_props", R"([{"type":"setBlock","block":"a","attrs":{"props":null}}])",
     "model/bad-step: props cannot be removed, only replaced"},
    {"setblock_bad_list", R"([{"type":"setBlock","block":"a","attrs":{"list":{"listId":"","level":0}}}])",
     "model/bad-node: paragraph a: list must be { listId, level }"},
    {"setblock_level_past_list", R"([{"type":"setBlock","block":"a","attrs":{"list":{"listId":"L1","level":2}}}])",
     "model/invariant: paragraph a: list level 2 outside L1 (2 levels)"},
    {"split_used_id", R"([{"type":"split","block":"a","offset":2,"id":"b"}])", "model/duplicate-id: id b is already in use"},
    {"split_bad_offset", R"([{"type":"split","block":"a","offset":9,"id":"n1"}])",
     "model/bad-position: offset 9 outside a (0 to 5)"},
    {"join_missing", R"([{"type":"join","a":"a","b":"zz"}])", "model/unknown-block: no block zz"},
    {"join_table", R"([{"type":"join","a":"b","b":"t1"}])", "model/bad-step: join needs two paragraphs (b, t1)"},
    {"join_not_next", R"([{"type":"join","a":"b","b":"a"}])", "model/bad-step: a does not follow b in the same container"},
    {"join_across_cells", R"([{"type":"join","a":"t1.p00","b":"t1.p01"}])",
     "model/bad-step: t1.p01 does not follow t1.p00 in the same container"},
    {"insert_none", R"([{"type":"insertBlocks","container":{"story":"body"},"index":0,"blocks":[]}])",
     "model/bad-step: insertBlocks needs at least one block"},
    {"insert_no_cell", R"([{"type":"insertBlocks","container":{"cell":"zz"},"index":0,"blocks":[{"id":"n1","type":"paragraph"}]}])",
     "model/unknown-block: no cell zz"},
    {"insert_no_story", R"([{"type":"insertBlocks","container":{"story":"headers/h9"},"index":0,"blocks":[{"id":"n1","type":"paragraph"}]}])",
     "model/bad-step: no story headers/h9"},
    {"insert_index", R"([{"type":"insertBlocks","container":{"story":"body"},"index":6,"blocks":[{"id":"n1","type":"paragraph"}]}])",
     "model/bad-step: index 6 outside the container (0 to 5)"},
    {"insert_used_nested_id",
     R"([{"type":"insertBlocks","container":{"story":"body"},"index":0,"blocks":[{"id":"n1","type":"table","rows":[{"id":"n2","cells":[{"id":"n3","blocks":[{"id":"a","type":"paragraph"}]}]}]}]}])",
     "model/duplicate-id: id a is already in use"},
    {"insert_empty_cell",
     R"([{"type":"insertBlocks","container":{"story":"body"},"index":0,"blocks":[{"id":"n1","type":"table","rows":[{"id":"n2","cells":[{"id":"n3","blocks":[]}]}]}]}])",
     "model/invariant: cell n3 holds no block"},
    {"insert_bad_level",
     R"([{"type":"insertBlocks","container":{"story":"body"},"index":0,"blocks":[{"id":"n1","type":"paragraph","list":{"listId":"L1","level":5}}]}])",
     "model/invariant: paragraph n1: list level 5 outside L1 (2 levels)"},
    {"remove_none", R"([{"type":"removeBlocks","ids":[]}])", "model/bad-step: removeBlocks needs at least one id"},
    {"remove_other_container", R"([{"type":"removeBlocks","ids":["t1.p00","t1.p01"]}])",
     "model/bad-step: t1.p01 is not in the container of t1.p00"},
    {"remove_gap", R"([{"type":"removeBlocks","ids":["a","t1"]}])", "model/bad-step: removeBlocks takes one contiguous run, in order"},
    {"remove_reversed", R"([{"type":"removeBlocks","ids":["b","a"]}])", "model/bad-step: removeBlocks takes one contiguous run, in order"},
    {"remove_only_block_of_cell", R"([{"type":"removeBlocks","ids":["t1.p00"]}])",
     "model/invariant: cell t1.r0c0 would hold no block"},
    {"remove_section_start", R"([{"type":"removeBlocks","ids":["t1"]}])",
     "model/invariant: section s2 starts at t1, not a top-level body block"},
    {"remove_whole_body", R"([{"type":"removeBlocks","ids":["a","b","t1","c","i1"]}])",
     "model/invariant: story body would hold no block"},
    {"section_missing", R"([{"type":"setSection","section":"s9","attrs":{"props":{}}}])", "model/bad-step: no section s9"},
    {"section_attr", R"([{"type":"setSection","section":"s1","attrs":{"id":"x"}}])", R"(model/bad-step: a section takes no "id")"},
    {"section_first_start", R"([{"type":"setSection","section":"s1","attrs":{"start":"a"}}])",
     "model/invariant: section s1 is the first: it starts the document (start null)"},
    {"section_not_after", R"([{"type":"setSection","section":"s2","attrs":{"start":"a"}}])",
     "model/invariant: section s2 starts at a, not after the previous section's start"},
    {"list_no_id", R"([{"type":"defineList","list":"","def":null}])", "model/bad-step: a list definition needs an id"},
    {"list_bad_def", R"([{"type":"defineList","list":"L2","def":{"levels":0}}])",
     "model/bad-step: list L2: a definition is { levels >= 1, kind? }"},
    {"list_bad_kind", R"([{"type":"defineList","list":"L2","def":{"levels":3,"kind":"roman"}}])",
     "model/bad-step: list L2: a definition is { levels >= 1, kind? }"},
    {"list_still_used", R"([{"type":"defineList","list":"L1","def":null}])", "model/invariant: list L1 is still used"},
    {"list_shrinks", R"([{"type":"defineList","list":"L1","def":{"levels":1}}])",
     "model/invariant: list L1: level 1 is used, 1 levels defined"},
    {"story_body", R"([{"type":"defineStory","story":"body","blocks":null}])",
     "model/bad-step: a story is added as headers/<id>, footers/<id> or boxes/<id>, not body"},
    {"story_notes", R"([{"type":"defineStory","story":"notes/n1","blocks":[{"id":"n1","type":"paragraph"}]}])",
     "model/bad-step: a story is added as headers/<id>, footers/<id> or boxes/<id>, not notes/n1"},
    {"story_empty", R"([{"type":"defineStory","story":"headers/h1","blocks":[]}])",
     "model/invariant: story headers/h1 would hold no block"},
    {"story_twice",
     R"([{"type":"defineStory","story":"headers/h1","blocks":[{"id":"n1","type":"paragraph"}]},{"type":"defineStory","story":"headers/h1","blocks":[{"id":"n2","type":"paragraph"}]}])",
     "model/bad-step: the story headers/h1 is already there"},
    {"story_used_id", R"([{"type":"defineStory","story":"footers/f1","blocks":[{"id":"a","type":"paragraph"}]}])",
     "model/duplicate-id: id a is already in use"},
    {"asset_no_key", R"([{"type":"defineAsset","asset":"","value":null}])", "model/bad-step: an asset needs a key"},
    {"asset_bad_type", R"([{"type":"defineAsset","asset":"img2","value":{"bytes":[1],"type":"image/tiff"}}])",
     "model/bad-step: asset img2: an asset is { bytes: Uint8Array, type } of image/png, image/jpeg, image/gif, image/webp, image/bmp, image/svg+xml"},
    {"asset_no_bytes", R"([{"type":"defineAsset","asset":"img2","value":{"type":"image/png"}}])",
     "model/bad-step: asset img2: an asset is { bytes: Uint8Array, type } of image/png, image/jpeg, image/gif, image/webp, image/bmp, image/svg+xml"},
    {"asset_png_fallback",
     R"([{"type":"defineAsset","asset":"img2","value":{"bytes":[1],"type":"image/png","fallback":{"bytes":[2],"type":"image/png"}}}])",
     "model/bad-step: asset img2: only an SVG has a fallback, a PNG { bytes, type }"},
    {"asset_svg_gif_fallback",
     R"([{"type":"defineAsset","asset":"img2","value":{"bytes":[1],"type":"image/svg+xml","fallback":{"bytes":[2],"type":"image/gif"}}}])",
     "model/bad-step: asset img2: only an SVG has a fallback, a PNG { bytes, type }"},
    {"asset_still_used", R"([{"type":"defineAsset","asset":"img1","value":null}])",
     "model/invariant: asset img1 is still used by an image"},
    {"style_no_id", R"([{"type":"defineStyle","style":"","entry":null}])", "model/bad-step: a style needs an id"},
    {"style_blank_name", R"([{"type":"defineStyle","style":"S3","entry":{"name":"  ","kind":"paragraph"}}])",
     "model/bad-step: style S3: an entry is { name, kind: paragraph | character, … }"},
    {"style_bad_kind", R"([{"type":"defineStyle","style":"S3","entry":{"name":"x","kind":"table"}}])",
     "model/bad-step: style S3: an entry is { name, kind: paragraph | character, … }"},
    {"style_defined_character", R"([{"type":"defineStyle","style":"S3","entry":{"name":"x","kind":"character","defined":{"base":null}}}])",
     "model/bad-step: style S3: only a paragraph style is defined here"},
    {"style_definition_key", R"([{"type":"defineStyle","style":"S3","entry":{"name":"x","kind":"paragraph","defined":{"base":null,"tabs":[]}}}])",
     "model/bad-step: style S3: a definition is { base, props?, marks? }"},
    {"style_definition_prop", R"([{"type":"defineStyle","style":"S3","entry":{"name":"x","kind":"paragraph","defined":{"base":null,"props":{"outlineLevel":1}}}}])",
     "model/bad-step: style S3: its properties are align, indent, spacing, keepNext, keepLines, pageBreakBefore"},
    {"style_definition_mark", R"([{"type":"defineStyle","style":"S3","entry":{"name":"x","kind":"paragraph","defined":{"base":null,"marks":{"link":{}}}}}])",
     "model/bad-step: style S3: its marks are bold, italic, underline, strike, font, size, color"},
    {"style_missing_base", R"([{"type":"defineStyle","style":"S3","entry":{"name":"x","kind":"paragraph","defined":{"base":"S9"}}}])",
     "model/invariant: style S3: no style S9 under it"},
    {"style_loop", R"([{"type":"defineStyle","style":"S1","entry":{"name":"x","kind":"paragraph","defined":{"base":"S2"}}}])",
     "model/invariant: style S1: its bases loop"},
    {"style_still_used", R"([{"type":"defineStyle","style":"S1","entry":null}])", "model/invariant: style S1 is still used"},
    {"style_under_another",
     R"([{"type":"setBlock","block":"b","attrs":{"style":null}},{"type":"defineStyle","style":"S1","entry":null}])",
     "model/invariant: style S1 is under another"},
};

// The lambda names each case after its name field, giving for example
// All/StepRefusals.RaiseTheExactCodeAndDetail/unknown_step. Such names may hold only letters,
// digits and underscores and must be unique, and every row of the table keeps both rules.
INSTANTIATE_TEST_SUITE_P(All, StepRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The field guard: a field whose result runs from paragraph f1 over f2 (empty) into f3.
constexpr const char* kFieldDoc = R"({"body":[
  {"id":"f1","type":"paragraph","inlines":[{"type":"text","text":"ab","marks":{}},
     {"type":"island","id":"x1","kind":"field","label":"TOC","span":{"after":true}},{"type":"text","text":"cd","marks":{}}]},
  {"id":"f2","type":"paragraph","inlines":[]},
  {"id":"f3","type":"paragraph","inlines":[
     {"type":"island","id":"x2","kind":"field","label":"TOC","span":{"before":true}},{"type":"text","text":"gh","marks":{}}]},
  {"id":"f4","type":"paragraph","inlines":[{"type":"text","text":"free","marks":{}}]}]})";

// One case run against kFieldDoc. In f1, "ab" sits at offsets 0 to 2, field island x1 at 2 to 3
// and "cd" at 3 to 5. The field's text runs from offset 3 of f1, through the empty f2, up to
// island x2 at offsets 0 to 1 of f3, whose "gh" sits at 1 to 3. refused says whether the in-field
// refusal is expected.
struct Guarded {
    const char* steps;
    bool refused;
};

// An empty fixture whose only job is to carry a Guarded case through GetParam().
class FieldGuard : public ::testing::TestWithParam<Guarded> {};

// Unlike StepRefusals, this checks only whether the guard fires, not that the document is left as
// it was. A refused case must produce exactly the in-field message, so any other ModelError fails
// the comparison.
TEST_P(FieldGuard, KeepsTheTextOfAFieldAsItWasRead) {
    DocPtr d = document_from_json(json(kFieldDoc));
    // Built outside the try, so a transaction that fails to parse throws out of the test rather
    // than counting as a refusal.
    Transaction tr = tx_json(std::string(R"({"steps":)") + GetParam().steps + "}");
    if (GetParam().refused) {
        try {
            apply_transaction(d, tr);
            ADD_FAILURE() << "accepted " << GetParam().steps;
        } catch (const ModelError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "model/in-field: the text of a field that crosses paragraphs is kept as it was read");
        }
    } else {
        // Any exception at all fails an accepted case, including a refusal that carries a
        // different code.
        EXPECT_NO_THROW(apply_transaction(d, tr)) << GetParam().steps;
    }
}

// With the offsets above, edits wholly before x1 (0 to 2 in f1) or after x2 (1 to 3 in f3) are
// accepted. Anything touching 2 to 5 of f1, x2 itself, or the content or attributes of f2 is
// refused. Splitting f1 at 4 is refused while splitting at 1 is not. Inserting blocks at body
// index 1 or 2, between paragraphs of the field, is refused, while indices 0 and 3 are accepted.
// Joining f1 with f2 or removing f2 is refused; joining f3 with f4 or removing f4 is not.
const Guarded kGuarded[] = {
    {R"([{"type":"replace","block":"f1","from":0,"to":2,"inlines":[]}])", false},
    {R"([{"type":"replace","block":"f1","from":1,"to":1,"inlines":[{"type":"text","text":"x","marks":{}}]}])", false},
    {R"([{"type":"replace","block":"f1","from":4,"to":5,"inlines":[]}])", true},
    {R"([{"type":"replace","block":"f1","from":1,"to":3,"inlines":[]}])", true},
    {R"([{"type":"mark","block":"f1","from":3,"to":5,"add":{"bold":true},"remove":[]}])", true},
    {R"([{"type":"replace","block":"f3","from":0,"to":1,"inlines":[]}])", true},
    {R"([{"type":"replace","block":"f3","from":1,"to":3,"inlines":[]}])", false},
    {R"([{"type":"replace","block":"f2","from":0,"to":0,"inlines":[{"type":"text","text":"x","marks":{}}]}])", true},
    {R"([{"type":"setBlock","block":"f2","attrs":{"props":{"align":"center"}}}])", true},
    {R"([{"type":"setBlock","block":"f1","attrs":{"props":{"align":"center"}}}])", false},
    {R"([{"type":"split","block":"f1","offset":4,"id":"n1"}])", true},
    {R"([{"type":"split","block":"f1","offset":1,"id":"n1"}])", false},
    {R"([{"type":"join","a":"f1","b":"f2"}])", true},
    {R"([{"type":"join","a":"f3","b":"f4"}])", false},
    {R"([{"type":"removeBlocks","ids":["f2"]}])", true},
    {R"([{"type":"removeBlocks","ids":["f4"]}])", false},
    {R"([{"type":"insertBlocks","container":{"story":"body"},"index":1,"blocks":[{"id":"n1","type":"paragraph"}]}])", true},
    {R"([{"type":"insertBlocks","container":{"story":"body"},"index":2,"blocks":[{"id":"n1","type":"paragraph"}]}])", true},
    {R"([{"type":"insertBlocks","container":{"story":"body"},"index":3,"blocks":[{"id":"n1","type":"paragraph"}]}])", false},
    {R"([{"type":"insertBlocks","container":{"story":"body"},"index":0,"blocks":[{"id":"n1","type":"paragraph"}]}])", false},
};

// There is no name generator, so cases are named by their index, 0 to 19. Each failure message
// streams the steps text so the cases can be told apart.
INSTANTIATE_TEST_SUITE_P(All, FieldGuard, ::testing::ValuesIn(kGuarded));

}  // namespace
}  // namespace oru::model
