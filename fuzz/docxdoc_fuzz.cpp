// Bytes to a writer document through the DOCX adapter: any input either opens, giving a document
// that validated and an origin that covers every story, or raises one of the package, DOCX or
// model errors. Nothing else may escape, and nothing may crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "model/query.h"
#include "opc/package.h"

namespace {

// Input that is not a ZIP archive is taken as the main document's XML and wrapped in a package,
// so that mutations reach the conversion instead of failing the archive's checks.
oru::Bytes wrap_document(const std::uint8_t* data, std::size_t size) {
    using namespace oru::opc;
    Package pkg = empty();
    pkg = setPart(std::move(pkg), "/word/document.xml", oru::Bytes(data, data + size), std::string(CT::mainDocument));
    pkg = setRels(std::move(pkg), "/", {{"rId1", std::string(REL_TYPE::officeDocument), "word/document.xml", std::nullopt}});
    return write(pkg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    oru::Bytes wrapped;
    oru::ByteView bytes(data, size);
    if (size < 2 || data[0] != 'P' || data[1] != 'K') {
        wrapped = wrap_document(data, size);
        bytes = wrapped;
    }
    oru::docxdoc::OpenResult r;
    try {
        r = oru::docxdoc::open(bytes);
    } catch (const oru::Error&) {
        return 0;
    }
    for (const auto& path : oru::model::story_paths(*r.doc))
        if (!r.origin->stories.count(path)) {
            std::fprintf(stderr, "story %s missing from the origin\n", path.c_str());
            std::abort();
        }
    if (r.origin->sections.size() != r.doc->sections.size()) std::abort();
    (void)oru::docxdoc::isStrict(*r.doc);
    return 0;
}
