// Keeping the content types and relationship parts of a read archive as they were, for write().
#include "opc/source_forms.h"

#include "opc/source_bytes.h"

namespace oru::opc::detail {

void keepSourceForms(Package& pkg, const zip::Unzipped& files) {
    auto forms = std::make_shared<SourceForms>();
    for (const auto& [name, data] : files.entries()) {
        if (name == "[Content_Types].xml") {
            forms->contentTypes = pkg.contentTypes;
            forms->contentTypesBytes = sourcePartData(data, files.raw(name));
        } else if (isRelsPath(name)) {
            std::string owner = ownerPartFromRels(name);
            if (const Relationships* list = pkg.rels.find(owner))
                forms->rels.set(owner, {*list, sourcePartData(data, files.raw(name))});
        }
    }
    pkg.source = std::move(forms);
}

}  // namespace oru::opc::detail
