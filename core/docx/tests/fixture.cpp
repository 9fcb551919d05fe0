/*
 * Builds small .docx packages in memory for the tests. documentXml wraps body markup in a
 * w:document that declares the main and relationship namespaces. makePackage stores that at
 * /word/document.xml, adds each extra part, relates the extra parts that have a relationship type
 * from the main document, and points the package root at the main part. makeDocx serialises the
 * package, and partText reads one part back as text.
 */
#include "fixture.h"

namespace oru::docx::test {

std::string documentXml(const std::string& body, const std::string& extraDecls) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n") +
           "<w:document xmlns:w=\"" + kW + "\" xmlns:r=\"" + kRelNs + "\"" + extraDecls + "><w:body>" + body +
           "</w:body></w:document>";
}

Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

opc::Package makePackage(const std::string& doc, const std::vector<ExtraPart>& extra) {
    opc::Package pkg = opc::empty();
    pkg = opc::setPart(std::move(pkg), "/word/document.xml", textBytes(doc), std::string(opc::CT::mainDocument));
    opc::Relationships rels;
    for (const auto& e : extra) {
        std::optional<std::string> ct;
        if (!e.contentType.empty()) ct = e.contentType;
        pkg = opc::setPart(std::move(pkg), e.name, e.data, ct);
        if (!e.relType.empty()) {
            // Targets are relative to /word/: "/word/styles.xml" gives "styles.xml", while a part
            // outside /word/, such as "/media/x.png", becomes "../media/x.png".
            std::string target = e.name.substr(std::string("/word/").size());
            if (e.name.rfind("/word/", 0) != 0) target = ".." + e.name;
            rels.push_back({e.relId, std::string("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") + e.relType,
                            target, std::nullopt});
        }
    }
    // The main part gets a relationships part only when at least one extra part is related from
    // it.
    if (!rels.empty()) pkg = opc::setRels(std::move(pkg), "/word/document.xml", rels);
    pkg = opc::setRels(std::move(pkg), "/",
                       {{"rId1", std::string(opc::REL_TYPE::officeDocument), "word/document.xml", std::nullopt}});
    return pkg;
}

Bytes makeDocx(const std::string& doc, const std::vector<ExtraPart>& extra) { return opc::write(makePackage(doc, extra)); }

std::string partText(const opc::Package& pkg, const std::string& name) {
    const Bytes* b = pkg.part(name);
    // A missing part gives an empty string rather than an error.
    return b ? std::string(b->begin(), b->end()) : std::string();
}

}  // namespace oru::docx::test
