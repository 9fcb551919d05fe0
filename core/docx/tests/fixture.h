#pragma once
// Small .docx packages built in memory for the tests.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "opc/package.h"

namespace oru::docx::test {

inline constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct ExtraPart {
    std::string name;         // "/word/styles.xml"
    std::string contentType;  // "" for none (the extension's default applies)
    Bytes data;
    std::string relType;      // relationship from the main document ("" for none): last segment, e.g. "styles"
    std::string relId;
};

// A document part with the usual declarations around the given body content.
std::string documentXml(const std::string& bodyContent, const std::string& extraDecls = "");

// A package holding /word/document.xml (with the given XML) and the extra parts, related from it.
opc::Package makePackage(const std::string& documentXml, const std::vector<ExtraPart>& extra = {});
Bytes makeDocx(const std::string& documentXml, const std::vector<ExtraPart>& extra = {});
Bytes textBytes(const std::string& s);

// The XML text of a part of a written package.
std::string partText(const opc::Package& pkg, const std::string& name);

}  // namespace oru::docx::test
