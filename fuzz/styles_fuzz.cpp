// The style resolvers over hostile sources: a package opens through its adapter (DOCX, else ODT)
// and every paragraph, list and table of it is resolved. Input that is not a ZIP archive is taken as
// a DOCX styles part and numbering part (separated by a NUL byte) under a fixed body that uses
// styles, lists and a table, so that mutations reach the chains and links. Nothing may escape but
// the adapters' errors, and nothing may crash or hang.
#include <cstdint>
#include <string>

#include "base/error.h"
#include "docxdoc/docxdoc.h"
#include "odtdoc/odtdoc.h"
#include "opc/ooxml_names.h"
#include "opc/package.h"
#include "styles/styles.h"

namespace {

constexpr const char* kBody =
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
    R"(<w:p><w:pPr><w:pStyle w:val="A"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:pStyle w:val="B"/><w:pBdr><w:top w:val="single"/></w:pBdr></w:pPr><w:r><w:rPr><w:rStyle w:val="C"/></w:rPr><w:t>b</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>c</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:numPr><w:numId w:val="2"/></w:numPr></w:pPr><w:r><w:t>d</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tblPr><w:tblStyle w:val="T"/></w:tblPr><w:tr><w:tc><w:p><w:pPr><w:pStyle w:val="A"/></w:pPr></w:p></w:tc></w:tr></w:tbl>)"
    R"(<w:p/></w:body></w:document>)";

oru::Bytes wrap(const std::uint8_t* data, std::size_t size) {
    using namespace oru::opc;
    std::string in(reinterpret_cast<const char*>(data), size);
    const auto nul = in.find('\0');
    const std::string styles = in.substr(0, nul);
    const std::string numbering = nul == std::string::npos ? std::string() : in.substr(nul + 1);
    auto bytes = [](const std::string& s) { return oru::Bytes(s.begin(), s.end()); };
    Package pkg = empty();
    pkg = setPart(std::move(pkg), "/word/document.xml", bytes(kBody), std::string(CT::mainDocument));
    pkg = setPart(std::move(pkg), "/word/styles.xml", bytes(styles), std::string(CT::styles));
    pkg = setPart(std::move(pkg), "/word/numbering.xml", bytes(numbering), std::string(CT::numbering));
    pkg = setRels(std::move(pkg), "/", {{"rId1", std::string(REL_TYPE::officeDocument), "word/document.xml", std::nullopt}});
    pkg = setRels(std::move(pkg), "/word/document.xml",
                  {{"rId1", std::string(REL_TYPE::styles), "styles.xml", std::nullopt},
                   {"rId2", std::string(REL_TYPE::numbering), "numbering.xml", std::nullopt}});
    return write(pkg);
}

void resolve_blocks(const oru::render::StyleResolver& r, const oru::model::BlockList& blocks, bool in_table, int depth) {
    if (depth > 64) return;
    for (const auto& b : blocks) {
        if (b->is_table()) {
            (void)r.table(*b);
            for (const auto& row : b->rows)
                for (const auto& cell : row->cells) resolve_blocks(r, cell->blocks, true, depth + 1);
        }
        if (!b->is_paragraph()) continue;
        (void)r.paragraph(*b, {.table = in_table});
        (void)r.level_indent(*b);
        (void)r.columns(*b);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    oru::model::DocPtr doc;
    try {
        if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
            try {
                doc = oru::docxdoc::open(oru::ByteView(data, size)).doc;
            } catch (const oru::Error&) {
                doc = oru::odtdoc::open(oru::ByteView(data, size)).doc;
            }
        } else {
            doc = oru::docxdoc::open(wrap(data, size)).doc;
        }
    } catch (const oru::Error&) {
        return 0;
    }
    auto resolver = oru::styles::resolver_for(*doc);
    resolve_blocks(*resolver, doc->stories.body, false, 0);
    for (const auto& [id, def] : doc->lists) {
        (void)resolver->levels(id, def);
        (void)resolver->counters(id, def);
    }
    for (const auto& [id, style] : doc->styles) (void)resolver->character(id);
    (void)resolver->spacing_adds();
    return 0;
}
