/*
 * Builds a document record from options in a fixed order. Every supplied block is validated first.
 * Each story is then wrapped in a BlockList and normalised, and sections default to a single "s1".
 * The other maps keep the order they were given in. The assembled record is validated as a whole
 * last.
 */
#include "model/document.h"

#include "model/normalise.h"
#include "model/validate.h"

namespace oru::model {

DocPtr create_document(DocumentOptions o) {
    // Runs node validation over the raw option vectors before any record is built, so a bad block
    // raises before anything is assembled.
    auto check = [](const std::vector<BlockPtr>& blocks) {
        for (const auto& b : blocks) validate_block(*b);
    };
    check(o.body);
    for (auto* map : {&o.headers, &o.footers, &o.notes, &o.boxes})
        for (const auto& [key, blocks] : *map) check(blocks);

    auto doc = std::make_shared<Document>();
    doc->format = std::move(o.format);
    doc->stories.body = normalise_blocks(BlockList(std::move(o.body)));
    // Each entry keeps its key and its position in the options, and its blocks are moved out of
    // the options into a normalised BlockList.
    auto story_map = [](std::vector<std::pair<std::string, std::vector<BlockPtr>>>& entries) {
        StoryMap::Entries out;
        for (auto& [key, blocks] : entries) out.emplace_back(key, normalise_blocks(BlockList(std::move(blocks))));
        return StoryMap(std::move(out));
    };
    doc->stories.headers = story_map(o.headers);
    doc->stories.footers = story_map(o.footers);
    doc->stories.notes = story_map(o.notes);
    doc->stories.boxes = story_map(o.boxes);
    if (o.sections) {
        doc->sections = std::move(*o.sections);
    } else {
        // Used only when no sections are given: one section "s1" with no start and an empty object
        // as props, so it acts as the first section.
        auto s1 = std::make_shared<Section>();
        s1->id = "s1";
        s1->props = Value::empty_object();
        doc->sections.push_back(std::move(s1));
    }
    doc->styles = OrderedMap<Value>(std::move(o.styles));
    doc->lists = OrderedMap<Value>(std::move(o.lists));
    doc->assets = OrderedMap<AssetPtr>(std::move(o.assets));
    doc->lang = std::move(o.lang);
    doc->source = std::move(o.source);
    // This runs after assembly because it checks the record as a whole; if it raises, the local
    // record is dropped and nothing is returned.
    validate_document(*doc);
    return doc;
}

}  // namespace oru::model
