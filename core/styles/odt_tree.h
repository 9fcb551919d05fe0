#pragma once
// Where each node of an ODT source stands: the list around a paragraph (its style, its level,
// whether it is a list header) and the innermost section around a block. Model blocks keep their
// source node in `src`; only nodes found here are read through it.
#include <map>
#include <string>

#include "odt/tree.h"

namespace oru::styles::odt_detail {

struct NodePlace {
    bool in_list = false;
    bool header = false;
    std::int64_t level = 0;     // 0 = the top-level list
    std::string list_style;     // the nearest enclosing list's style name
    const odt::Section* section = nullptr;  // the innermost enclosing section
};

// Every paragraph, heading, table and unknown block of the body, the headers and footers, and
// the text boxes and notes inside them, by node address.
std::map<const void*, NodePlace> index_nodes(const odt::OdtDocument& read);

}  // namespace oru::styles::odt_detail
