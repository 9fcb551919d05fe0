#pragma once
// Id generators: a prefix followed by 1, 2, 3, ... ("n1", "n2", ... for the editor). Callers that
// need an id for a new node take values until one is not in collect_ids().
#include <functional>
#include <string>

#include "model/document.h"

namespace oru::model {

std::function<std::string()> id_generator(std::string prefix = "n");

// The next value of the generator that the document does not use and that is not in `taken`.
std::string fresh_id(const Document& doc, const std::function<std::string()>& next, const IdSet& taken = {});

}  // namespace oru::model
