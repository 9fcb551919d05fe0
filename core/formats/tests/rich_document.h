/*
 * Builds one in-memory model document through the model's node constructors and create_document,
 * for tests that copy it between formats and check what survives. Each call of rich_document
 * returns a new document. png returns a new byte copy of the same table the document's image asset
 * is built from, so a test can compare an asset's bytes with it after a round trip.
 */
#pragma once
// A small document holding what copies must carry between the package formats: a heading, a
// numbered list, a 2 x 2 table, a picture, and what they cannot (a field, a paragraph style no
// blank document has).
#include <iterator>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "model/document.h"
#include "model/node.h"

namespace oru::formats::testing {

// 1 x 1 PNG.
inline const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
                                     0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
                                     0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00,
                                     0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
                                     0x42, 0x60, 0x82};

// A fresh copy on each call, so callers may keep or change it without touching kPng.
inline Bytes png() { return Bytes(std::begin(kPng), std::end(kPng)); }

// Ids are unique across all nodes. The style ids "Heading1" and "Fancy", the list id "L" and the
// asset id "img1" each name an entry filled in below. In document order the paragraph texts are
// Title, first item, second item, A1, B1, A2, B2, "see " and styled, which is what
// expect_rich_content checks.
inline model::DocPtr rich_document() {
    using namespace model;
    using model::Value;
    // Shortens the text runs in the body below.
    auto text = [](std::u16string t) { return text_node(std::move(t)); };
    // For example cell("a", u"A1") gives cell "a" holding one paragraph "ap" with the text A1, so
    // each paragraph id stays unique.
    auto cell = [&](std::string id, std::u16string t) {
        return cell_node({.id = id, .blocks = {paragraph_node({.id = id + "p", .inlines = {text(t)}})}});
    };
    DocumentOptions o;
    o.body = {
        paragraph_node({.id = "h", .style = "Heading1", .inlines = {text(u"Title")}}),
        paragraph_node({.id = "l1", .list = ListRef{"L", 0}, .inlines = {text(u"first item")}}),
        paragraph_node({.id = "l2", .list = ListRef{"L", 0}, .inlines = {text(u"second item")}}),
        table_node({.id = "t",
                    .props = Value::object({{"borders", "all"}}),
                    .rows = {row_node({.id = "r1", .cells = {cell("a", u"A1"), cell("b", u"B1")}}),
                             row_node({.id = "r2", .cells = {cell("c", u"A2"), cell("d", u"B2")}})}}),
        paragraph_node({.id = "pic",
                        .inlines = {text(u"see "),
                                    image_node({.id = "img", .asset = "img1", .size = Value::object({{"width", 1440}, {"height", 1440}}),
                                                .alt = "dot"})}}),
        paragraph_node({.id = "fancy", .style = "Fancy", .inlines = {text(u"styled"), island_node({.id = "f", .kind = "field", .label = "PAGE"})}}),
    };
    // Ids map to display names. "Fancy Text" is the name a copy's losses question quotes.
    // Heading1's outline of 1 is what marks the heading after a round trip.
    o.styles = {{"Normal", Value::object({{"name", "Normal"}, {"kind", "paragraph"}})},
                {"Heading1", Value::object({{"name", "heading 1"}, {"kind", "paragraph"}, {"outline", 1}})},
                {"Fancy", Value::object({{"name", "Fancy Text"}, {"kind", "paragraph"}})}};
    // A numbered list; both list paragraphs refer to it at level 0.
    o.lists = {{"L", Value::object({{"levels", 9}, {"kind", "number"}})}};
    // The asset owns its own copy of the kPng bytes, tagged image/png.
    o.assets = {{"img1", std::make_shared<const Asset>(Asset{std::make_shared<const Bytes>(std::begin(kPng), std::end(kPng)), "image/png", nullptr})}};
    return create_document(std::move(o));
}

}  // namespace oru::formats::testing
