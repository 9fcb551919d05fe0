#pragma once
// What the reader looks styles up in while it parses the body: the automatic styles of
// content.xml, the named styles of styles.xml, the font faces and list styles of both, and the
// styles consumed into flags on the way.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "odt/style_auto.h"
#include "odt/style_registry.h"
#include "odt/tree.h"

namespace oru::odt {

struct Numbering {
    bool ordered = false;
    std::string numFormat;
};

class StyleResolver {
public:
    StyleResolver(const std::vector<AutoStyle>& autoStyles, const std::vector<xml::Node>& autoOther,
                  const std::vector<xml::Node>& fontFaces, const odf::Styles* styles, bool semantic);

    // The flags of a span's style; automatic is set when it resolved to an automatic style, which
    // is then marked consumed.
    std::optional<TextFlags> textFlags(const std::string& styleName, bool& automatic);
    // The numbering of a list style; consumed is set when it is an automatic list style exactly as
    // the registry would write it, which is then marked consumed.
    std::optional<Numbering> listNumbering(const std::string& styleName, bool& consumed);
    // The numbering of a list style at a nested level (1-based).
    std::optional<Numbering> levelNumbering(const std::string& styleName, int level) const;
    // Whether an automatic cell style is one the registry's bordered style stands for.
    bool borderedCell(const std::string& styleName) const;
    // Whether an automatic table style holds only table:align "margins".
    bool marginsTable(const std::string& styleName) const;

    const AutoStyle* autoStyle(const std::string& name) const;

    std::map<std::string, int> consumed;  // style name -> uses consumed
    std::set<std::string> monoFacesUsed;  // font faces named by consumed styles

private:
    bool monospaceFace(std::string_view name) const;
    std::optional<TextFlags> flagsOf(const std::vector<odf::OwnedAttr>& textProps) const;
    const xml::Node* listStyleElement(const std::string& name, bool& automatic) const;

    std::map<std::string, const AutoStyle*> auto_;
    std::map<std::string, const xml::Node*> autoLists_;
    std::map<std::string, const xml::Node*> namedLists_;
    std::map<std::string, const xml::Node*> namedText_;
    std::map<std::string, bool> faces_;  // name -> monospace
    bool semantic_;
};

}  // namespace oru::odt
