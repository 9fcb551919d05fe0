#pragma once
// The update operations the edit steps use. Each returns a new document that shares every record
// it does not change; the records on the path (cell, row, table, ... story, document) are rebuilt.
#include <string>
#include <vector>

#include "model/document.h"
#include "model/query.h"

namespace oru::model {

// The document with one story's block list replaced (the story must exist, or be one of the
// maps' keys to add). Passing std::nullopt removes a map story.
DocPtr with_story(const DocPtr& doc, const std::string& path, std::optional<BlockList> blocks);
// The document with the block list at a container path replaced: path empty = the story itself,
// otherwise the path of a cell (table, row, cell indices per level).
DocPtr with_blocks_at(const DocPtr& doc, const std::string& story, const std::vector<std::size_t>& path,
                      const BlockList& blocks);
// The document with the block found by find_block() replaced by zero or more blocks.
DocPtr replace_block(const DocPtr& doc, const FoundBlock& found, const std::vector<BlockPtr>& blocks);
// The document with other top-level fields replaced (sections, styles, lists, assets).
DocPtr with_sections(const DocPtr& doc, std::vector<SectionPtr> sections);
DocPtr with_styles(const DocPtr& doc, OrderedMap<Value> styles);
DocPtr with_lists(const DocPtr& doc, OrderedMap<Value> lists);
DocPtr with_assets(const DocPtr& doc, OrderedMap<AssetPtr> assets);

}  // namespace oru::model
