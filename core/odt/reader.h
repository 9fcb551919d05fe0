/*
 * Declares the walker that turns an office body into tree nodes: parseBody and parseNode are the
 * public entry points, and each private parse method handles one element kind, with parseRuns
 * gathering inline content into Runs while taking an Extras sink.
 */
#pragma once
// content.xml's body into tree nodes (the text content walker of the reader).
#include "odt/options.h"
#include "odt/read_styles.h"
#include "odt/tree.h"

namespace oru::odt {

class BodyReader {
public:
    // Keeps references to both arguments, so the options and the style resolver must outlive the
    // reader.
    BodyReader(const ReadOptions& options, StyleResolver& styles) : options_(options), styles_(styles) {}

    Nodes parseBody(const xml::Node& parent);
    NodePtr parseNode(const xml::Node& el);

private:
    NodePtr parseParagraph(const xml::Node& el, bool heading);
    Runs parseRuns(const xml::Node& parent, bool inSpan, bool inLink, Extras& sink);
    RunPtr parseSpan(const xml::Node& el, bool inLink);
    RunPtr parseLink(const xml::Node& el);
    RunPtr parseFrame(const xml::Node& el);
    RunPtr parseNote(const xml::Node& el);
    NodePtr parseList(const xml::Node& el, int level, const std::string& enclosingStyle);
    NodePtr parseSection(const xml::Node& el);
    NodePtr parseTable(const xml::Node& el);
    std::shared_ptr<const Row> parseRow(const xml::Node& el);
    std::shared_ptr<const Cell> parseCell(const xml::Node& el);

    const ReadOptions& options_;
    StyleResolver& styles_;
};

}  // namespace oru::odt
