#pragma once
// The forms a read archive gave its content types and relationship parts, recorded beside the
// package so that writing it back unchanged gives them back byte for byte.
#include "opc/package.h"
#include "zip/zip.h"

namespace oru::opc::detail {

// Records, on a package just read from `files`, the bytes of its content types and relationship
// parts with the records they gave.
void keepSourceForms(Package& pkg, const zip::Unzipped& files);

}  // namespace oru::opc::detail
