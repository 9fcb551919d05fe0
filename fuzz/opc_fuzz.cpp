// Bytes to a package: reading arbitrary bytes may only fail with an error of the package family.
// What reads must write, read again to the same package, and write to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "base/error.h"
#include "opc/package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru;
    opc::Limits limits;
    limits.maxUncompressed = 1 << 22;  // keeps each run small; the other limits stay as shipped
    opc::Package pkg;
    try {
        pkg = opc::read(ByteView(data, size), limits);
    } catch (const opc::OoxmlError&) {
        return 0;
    }
    // The functions readers run over what they read.
    for (const auto& [owner, list] : pkg.rels)
        for (const auto& r : list) (void)opc::resolveTarget(owner, r.Target);
    for (const auto& [name, bytes] : pkg.parts) (void)opc::lookupCT(pkg, name);
    try {
        (void)opc::officeDocumentPart(pkg);
    } catch (const opc::OoxmlError&) {
    }

    Bytes written = opc::write(pkg);
    opc::Limits none{0, 0, 0, 0};
    opc::Package again = opc::read(written, none);
    if (!(again == pkg)) std::abort();
    if (opc::write(again) != written) std::abort();
    return 0;
}
