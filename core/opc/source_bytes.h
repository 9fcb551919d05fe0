#pragma once
// The bytes of a part read from an archive travel with the entry's compressed form, so that
// writing the part unchanged copies the compressed data instead of compressing it again. The
// compressed form rides in the deleter of the part's shared pointer: every copy of the pointer
// (into other packages too) keeps it, and a part given new bytes gets a new pointer without it.
#include "opc/package.h"
#include "zip/zip.h"

namespace oru::opc::detail {

struct SourceDeleter {
    zip::RawEntryPtr raw;
    void operator()(const Bytes* p) const { delete p; }
};

// Part bytes that carry `raw` (plain shared bytes when raw is null).
inline PartData sourcePartData(Bytes bytes, zip::RawEntryPtr raw) {
    if (!raw) return std::make_shared<const Bytes>(std::move(bytes));
    return PartData(new Bytes(std::move(bytes)), SourceDeleter{std::move(raw)});
}

// The compressed form carried by part bytes, or null.
inline zip::RawEntryPtr sourceRaw(const PartData& data) {
    const SourceDeleter* d = std::get_deleter<SourceDeleter>(data);
    return d ? d->raw : nullptr;
}

}  // namespace oru::opc::detail
