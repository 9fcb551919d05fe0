/*
 * Declares BodyWriter, which renders body trees into nodes of one xml::Document, takes generated
 * style names from a StyleRegistry and chooses image attribute names by ODF version.
 */
#pragma once
// Tree nodes back into XML records (the render half of the writer).
#include "odt/style_registry.h"
#include "odt/tree.h"
#include "odf/version.h"

namespace oru::odt {

class BodyWriter {
public:
    BodyWriter(xml::Document& doc, StyleRegistry& registry, const odf::Version& version)
        : doc_(doc), registry_(registry), version_(version) {}

    std::vector<xml::Node> renderBody(const Nodes& nodes);
    xml::Node renderNode(const BodyNode& node);

private:
    xml::Node renderParagraph(const Paragraph& p);
    void renderRuns(const Runs& runs, std::vector<xml::Node>& out);
    xml::Node renderRun(const Run& run);
    xml::Node renderFrame(const FrameRun& f);
    xml::Node renderNote(const NoteRun& n);
    xml::Node renderList(const List& l);
    xml::Node renderSection(const Section& s);
    xml::Node renderTable(const Table& t);
    xml::Node renderCell(const Cell& c, bool grid);

    // Held by reference, so all three must outlive the writer.
    xml::Document& doc_;
    StyleRegistry& registry_;
    const odf::Version& version_;
};

}  // namespace oru::odt
