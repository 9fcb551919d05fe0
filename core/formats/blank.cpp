#include "formats/blank.h"

#include <string>

#include "model/node.h"

namespace oru::formats {

using model::Value;

model::DocPtr default_blank() {
    model::DocumentOptions o;
    o.format = "docx";
    o.body = {model::paragraph_node({.id = "b1"})};
    Value page = Value::object({
        {"pageSize", Value::object({{"w", 11906}, {"h", 16838}})},
        {"pageMargin", Value::object({{"top", 1417}, {"right", 1417}, {"bottom", 1417}, {"left", 1417},
                                      {"header", 709}, {"footer", 709}})},
    });
    o.sections = std::vector<model::SectionPtr>{std::make_shared<const model::Section>(model::Section{"s1", std::nullopt, page})};
    o.styles.emplace_back("Normal", Value::object({{"name", "Normal"}, {"kind", "paragraph"}}));
    for (int level = 1; level <= 6; ++level) {
        std::string n = std::to_string(level);
        o.styles.emplace_back("Heading" + n, Value::object({{"name", "heading " + n},
                                                            {"kind", "paragraph"},
                                                            {"outline", level},
                                                            {"next", "Normal"}}));
    }
    o.styles.emplace_back("Hyperlink", Value::object({{"name", "Hyperlink"}, {"kind", "character"}}));
    return model::create_document(std::move(o));
}

}  // namespace oru::formats
