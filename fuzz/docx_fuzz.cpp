// Bytes to a DOCX tree: any input either reads or raises one of the package or DOCX errors; a tree
// that reads is written back, and what the writer makes must read again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "docx/reader.h"
#include "docx/text.h"
#include "docx/writer.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace {

// Input that is not a ZIP archive is taken as the main document's XML and wrapped in a package,
// so that mutations reach the tree's reader and writer instead of failing the archive's checks.
oru::Bytes wrap_document(const std::uint8_t* data, std::size_t size) {
    using namespace oru::opc;
    Package pkg = empty();
    pkg = setPart(std::move(pkg), "/word/document.xml", oru::Bytes(data, data + size), std::string(CT::mainDocument));
    pkg = setRels(std::move(pkg), "/", {{"rId1", std::string(REL_TYPE::officeDocument), "word/document.xml", std::nullopt}});
    return write(pkg);
}

// Whether every XML part of the package is written by the XML layer as text that parses again.
// Some hostile inputs are accepted by the parser in a form its serializer cannot express; those
// are the XML layer's to report (its own fuzzer), not the DOCX writer's.
bool xml_round_trips(const oru::opc::Package& pkg) {
    for (const auto& [name, data] : pkg.parts.entries()) {
        std::string ext = oru::opc::partExt(name);
        if (ext != "xml" && ext != "rels" && ext != "vml") continue;
        try {
            oru::xml::Document d = oru::xml::parse(oru::as_chars(*data));
            std::string again = oru::xml::serialize(d.root());
            (void)oru::xml::parse(again);
        } catch (const oru::xml::XmlParseError&) {
            // A part that does not parse at all is either refused by the read or never read.
            try {
                (void)oru::xml::parse(oru::as_chars(*data));
            } catch (const oru::Error&) {
                continue;
            }
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru::docx;
    oru::Bytes wrapped;
    oru::ByteView bytes(data, size);
    if (size < 2 || data[0] != 'P' || data[1] != 'K') {
        wrapped = wrap_document(data, size);
        bytes = wrapped;
    }
    for (int mode = 0; mode < 2; ++mode) {
        ReadOptions options = mode == 0 ? adapterReadOptions() : ReadOptions{};
        // Small limits keep each run quick; the limits themselves are part of what is tested.
        options.limits.maxUncompressed = 8u << 20;
        ReadResult r;
        try {
            r = read(bytes, options);
        } catch (const oru::Error&) {
            continue;
        }
        (void)toText(r.document);
        oru::Bytes out;
        try {
            out = write(r.document, optionsFromRead(r));
        } catch (const oru::opc::ContractError&) {
            continue;  // a tree the writer refuses (a dangling hyperlink id) is reported, not written
        }
        if (!xml_round_trips(r.package)) continue;
        try {
            (void)read(out, options);
        } catch (const oru::Error& e) {
            // The writer's own output must always read.
            std::fprintf(stderr, "written package does not read: %s %s\n", e.code().c_str(), e.what());
            std::abort();
        }
    }
    return 0;
}
