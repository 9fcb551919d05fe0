#pragma once
// What the page view can show of a kept ODT element: its text (the text preview), a comment, and
// the floating placement of a picture frame.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/value.h"
#include "odt/style_auto.h"
#include "odt/tree.h"
#include "xml/node.h"

namespace oru::odtdoc {

// The text of elements as the view shows it in place: character data (white space collapsed),
// text:s as spaces, tabs, line feeds for line breaks and around paragraphs and headings; change
// information, annotations, descriptions and titles are skipped. Spaces and tabs around line feeds
// go, runs of line feeds become one, leading and trailing line feeds go, and the text is cut to
// 4,000 characters. `struck` tells whether any of it lay in a tracked deletion.
struct TextPreview {
    std::string text;
    bool struck = false;
};
TextPreview textPreview(std::span<const xml::Node> nodes);

// The text of a comment (office:annotation): its paragraphs joined by a space, white space
// collapsed and trimmed.
std::string commentText(const xml::Node& annotation);

// The graphic properties a frame's picture is placed with, merged from the default graphic style,
// the named graphic styles along the parent chain (at most 16) and the frame's automatic style.
using GraphicProps = std::vector<odf::OwnedAttr>;

// The float preview of a picture frame anchored to a paragraph or a character, or null when the
// frame is not one (no positive width and height). The column width and page margins are added by
// the caller, which knows the section.
model::Value floatPreview(const odt::FrameRun& frame, const GraphicProps& props);

}  // namespace oru::odtdoc
