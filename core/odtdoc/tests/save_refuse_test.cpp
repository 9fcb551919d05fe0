// Changes a save cannot write are refused with "format/edit-unsupported" and leave nothing written;
// headers and footers that can be written are.
#include <gtest/gtest.h>

#include "base/error.h"
#include "base/utf.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"
#include "odtdoc/tests/fixture.h"
#include "odtdoc/tests/fixture_edit.h"

using namespace oru;
using namespace oru::odtdoc;
using namespace oru::odtdoc::test;
using model::Value;

namespace {

// Runs a save with empty options and, if it throws an oru::Error, checks its code and returns its
// message. If the save succeeds it returns "saved", so a change that should have been refused
// fails the comparison with the expected message. Other exception types pass through to the test.
std::string refusal(const model::DocPtr& doc, const Origin& origin) {
    try {
        save(*doc, origin, {});
    } catch (const oru::Error& e) {
        EXPECT_EQ(e.code(), "format/edit-unsupported");
        return e.what();
    }
    return "saved";
}

// Replaces the first section's props with the given value through one set_section_step and returns
// the document applySteps produces; each case below builds from opened.doc.
model::DocPtr withSectionProps(const model::DocPtr& doc, const Value& props) {
    return applySteps(doc, {model::set_section_step(doc->sections[0]->id, Value::object({{"props", props}}))});
}

// One paragraph holding one text node, with the text converted from UTF-8 to UTF-16.
std::vector<model::BlockPtr> oneParagraph(const std::string& id, const std::string& text) {
    model::ParagraphArgs p;
    p.id = id;
    p.inlines = {model::text_node(utf8_to_utf16(text))};
    return {model::paragraph_node(p)};
}

}  // namespace

TEST(OdtSaveRefuse, SectionChangesOtherThanThePage) {
    Fixture f = withStandardPage(Fixture{}, "<text:p>Head</text:p>");
    f.body = "<text:p>one</text:p>";
    auto opened = open(package(f));
    // The props as read on open, so each case differs from them in exactly one key.
    const Value props = opened.doc->sections[0]->props;
    struct Case {
        const char* name;
        Value props;
        const char* message;
    } cases[] = {
        {"columns", props.with("columns", 2),
         "format/edit-unsupported: a section change other than its page size and margins cannot be saved to ODT yet"},
        {"header removed", props.without("headers"), "format/edit-unsupported: removing a header cannot be saved to ODT yet"},
    };
    // SCOPED_TRACE labels any failure with the case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(withSectionProps(opened.doc, c.props), *opened.origin), c.message);
    }
}

// A body-only package has no master page, so a header defined under the story key "headers/h" and
// named "h" as the section's default header must be refused.
TEST(OdtSaveRefuse, HeaderWithoutAMasterPage) {
    auto opened = open(bodyPackage("<text:p>one</text:p>"));
    auto doc = applySteps(opened.doc, {model::define_story_step("headers/h", oneParagraph("h1", "Head"))});
    doc = withSectionProps(doc, doc->sections[0]->props.with("headers", Value::object({{"default", "h"}})));
    EXPECT_EQ(refusal(doc, *opened.origin),
              "format/edit-unsupported: a header or a footer without a master page cannot be saved to ODT yet");
}

TEST(OdtSaveRefuse, NewDefaultHeaderGoesIntoTheMasterPage) {
    Fixture f = withStandardPage(Fixture{}, {}, "<text:p>Foot</text:p>");
    f.body = "<text:p>one</text:p>";
    auto opened = open(package(f));
    // The story is named "Standard", the same name the next test finds in the opened document's
    // headers.
    auto doc = applySteps(opened.doc, {model::define_story_step("headers/Standard", oneParagraph("h1", "New head"))});
    doc = withSectionProps(doc, doc->sections[0]->props.with("headers", Value::object({{"default", "Standard"}})));
    SaveResult r = save(*doc, *opened.origin, {});
    std::string styles = partOf(r.bytes, "styles.xml");
    auto head = styles.find("<style:header><text:p>New head</text:p></style:header>");
    auto foot = styles.find("<style:footer>");
    EXPECT_NE(head, std::string::npos) << styles;
    // The new header must be written before the existing footer; the find for foot starts after
    // nothing else, so head below foot means the order holds.
    EXPECT_LT(head, foot);
    // A new header also gets a header style with zero minimum height and a 0.25cm bottom margin.
    EXPECT_NE(styles.find("<style:header-style><style:header-footer-properties fo:min-height=\"0cm\" fo:margin-bottom=\"0.25cm\"/>"
                          "</style:header-style>"),
              std::string::npos)
        << styles;
    // Reopening the saved bytes must give the same description as the edited document, so the
    // header survives a round trip.
    auto again = open(r.bytes);
    EXPECT_EQ(describe(*again.doc), describe(*doc));
}

TEST(OdtSaveRefuse, ChangedHeaderIsRenderedIntoItsMasterPage) {
    Fixture f = withStandardPage(Fixture{}, "<text:p>Head</text:p>", "<text:p>Foot</text:p>");
    f.body = "<text:p>one</text:p>";
    auto opened = open(package(f));
    const model::BlockList* head = opened.doc->stories.headers.find("Standard");
    ASSERT_TRUE(head);
    // Offset 4 is the end of "Head", so typing "er" there makes "Header".
    auto doc = typeAt(opened.doc, (*head)[0]->id, 4, "er");
    SaveResult r = save(*doc, *opened.origin, {});
    std::string styles = partOf(r.bytes, "styles.xml");
    EXPECT_NE(styles.find("<text:p>Header</text:p>"), std::string::npos) << styles;
    // The untouched footer is still written.
    EXPECT_NE(styles.find("<text:p>Foot</text:p>"), std::string::npos);
    auto again = open(r.bytes);
    EXPECT_EQ(describe(*again.doc), describe(*doc));
}
