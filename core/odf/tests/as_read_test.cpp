// When a written part counts as what its source said (so the source's bytes go back instead).
#include <gtest/gtest.h>

#include "odf/as_read.h"
#include "xml/parser.h"

using namespace oru;

namespace {

const char* kSource =
    "<office:document-content xmlns:office=\"o\" xmlns:text=\"t\" xmlns:style=\"s\" office:version=\"1.3\">\n"
    " <office:font-face-decls/>\n"
    " <office:automatic-styles>\n  <style:style style:name=\"P1\" style:family=\"paragraph\">\n"
    "   <style:text-properties fo:color=\"#ff0000\"/>\n  </style:style>\n </office:automatic-styles>\n"
    " <office:body>\n  <office:text>\n   <text:p text:style-name=\"P1\">a <text:span> </text:span>b</text:p>\n"
    "   <text:list><text:list-item> <text:p/></text:list-item></text:list>\n  </office:text>\n </office:body>\n"
    "</office:document-content>";

}  // namespace

// Each case rebuilds kSource from pieces that differ from it in one respect, and same says whether
// sameAsRead must still match the parsed source.
TEST(OdfAsRead, SameTreeWhateverTheLayoutOfRebuiltContainers) {
    auto source = xml::parse(kSource);
    // A tree compared with itself is the baseline that must hold before any rebuilt variant is
    // checked.
    EXPECT_TRUE(odf::sameAsRead(source.root(), source.root()));
    struct Case {
        const char* name;
        std::string written;
        bool same;
    };
    // The default root declares only office and text, in another order than kSource, and omits
    // xmlns:style. The first case therefore also shows that differing namespace declarations on
    // the root are not counted as a change.
    const std::string head = "<office:document-content office:version=\"1.3\" xmlns:text=\"t\" xmlns:office=\"o\">";
    const std::string styles =
        "<office:automatic-styles><style:style style:family=\"paragraph\" style:name=\"P1\">"
        "<style:text-properties fo:color=\"#ff0000\"/></style:style></office:automatic-styles>";
    const std::string list = "<text:list><text:list-item> <text:p/></text:list-item></text:list>";
    const std::string para = "<text:p text:style-name=\"P1\">a <text:span> </text:span>b</text:p>";
    // An empty root keeps head. A given root replaces the whole opening tag, declarations
    // included, so the last two cases control every root attribute.
    auto doc = [&](const std::string& s, const std::string& p, const std::string& l, const std::string& root = "") {
        return (root.empty() ? head : root) + s + "<office:body><office:text>" + p + l +
               "</office:text></office:body></office:document-content>";
    };
    // Only the first case is expected to match. Indentation, attribute order and the empty
    // office:font-face-decls count as layout. Whitespace inside a span or a list item, attribute
    // values, style properties, an extra paragraph, the version and root attributes all count as
    // content.
    const Case cases[] = {
        {"no indentation, other declarations and attribute order, no empty faces", doc(styles, para, list), true},
        {"a space inside a span is text", doc(styles, "<text:p text:style-name=\"P1\">a <text:span/>b</text:p>", list), false},
        {"a space in a list item is kept as read", doc(styles, para, "<text:list><text:list-item><text:p/></text:list-item></text:list>"),
         false},
        {"an attribute value", doc(styles, "<text:p text:style-name=\"P2\">a <text:span> </text:span>b</text:p>", list), false},
        {"a style property", doc("<office:automatic-styles><style:style style:family=\"paragraph\" style:name=\"P1\">"
                                 "<style:text-properties fo:color=\"#00ff00\"/></style:style></office:automatic-styles>",
                                 para, list),
         false},
        {"a paragraph more", doc(styles, para + "<text:p/>", list), false},
        {"another version", doc(styles, para, list, "<office:document-content office:version=\"1.4\">"), false},
        {"a root attribute more", doc(styles, para, list, "<office:document-content office:version=\"1.3\" x=\"1\">"), false},
    };
    // Each written variant is parsed on its own and compared with the one parsed source tree.
    for (const auto& c : cases) {
        auto written = xml::parse(c.written);
        EXPECT_EQ(odf::sameAsRead(written.root(), source.root()), c.same) << c.name;
    }
}
