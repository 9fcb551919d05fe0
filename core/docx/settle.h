#pragma once
// A package written from a read one, laid out as the read one was: the relationships that are the
// same keep their spelling and place, and the content types are the source's with only what the
// written parts need changed. What did not change then goes back byte for byte (the package
// writer puts back the bytes read for a list or content types equal to those read).
#include <string>
#include <utility>
#include <vector>

#include "opc/package.h"

namespace oru::docx {

// `pairs` maps source owner part names to the written ones ("/" to "/", the main document, the
// side parts, headers and footers); owners not listed pair with the source part of the same name.
void settleOnSource(opc::Package& pkg, const opc::Package& source,
                    const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace oru::docx
