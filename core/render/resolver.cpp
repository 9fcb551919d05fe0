/*
 * Provides a StyleResolver that knows nothing: every query answers empty, no value or false.
 * Renders then use only the paragraph's own props, and markers use the fallback cycles.
 */
#include "render/resolver.h"

namespace oru::render {

namespace {

class NullResolver final : public StyleResolver {
public:
    std::optional<ParagraphStyle> paragraph(const model::Block&, Place) const override { return std::nullopt; }
    json::Value character(const std::string&) const override { return {}; }
    std::optional<std::vector<ListLevel>> levels(const std::string&, const json::Value&) const override {
        return std::nullopt;
    }
    std::optional<ListCounters> counters(const std::string&, const json::Value&) const override { return std::nullopt; }
    json::Value level_indent(const model::Block&) const override { return {}; }
    std::optional<TableBreaks> table(const model::Block&) const override { return std::nullopt; }
    json::Value columns(const model::Block&) const override { return {}; }
    bool spacing_adds() const override { return false; }
};

}  // namespace

// One shared instance for the program's lifetime, built on first use; C++ initializes
// function-local statics once, even when threads race.
const StyleResolver& null_resolver() {
    static const NullResolver instance;
    return instance;
}

}  // namespace oru::render
