// Proposed names for saves, and names typed for a rename.
#include "session/file_names.h"

#include <gtest/gtest.h>

namespace {

using namespace oru::session;

TEST(FileNames, Proposed) {
    struct Row {
        const char* name;
        Format f;
        const char* proposed;
    } rows[] = {
        {"Report.DOCX", Format::odt, "Report.odt"},
        {"notes.markdown", Format::md, "notes.markdown"},
        {"notes.MD", Format::md, "notes.MD"},
        {"notes.txt", Format::docx, "notes.docx"},
        {"notes.docx", Format::docx, "notes.docx"},
        {"Report.Docx", Format::docx, "Report.Docx"},
        {"notes.markdown", Format::txt, "notes.txt"},
        {"Untitled", Format::docx, "Untitled.docx"},
        {"archive.tar.gz", Format::odt, "archive.tar.gz.odt"},
        {"x.docx.txt", Format::odt, "x.docx.odt"},  // only one extension goes
        {"", Format::txt, ".txt"},
    };
    for (const auto& r : rows) EXPECT_EQ(proposed_file_name(r.name, r.f), r.proposed) << r.name;
}

TEST(FileNames, CleanedForRename) {
    struct Row {
        std::string typed;
        std::string cleaned;
    } rows[] = {
        {"a/b:c.  ", "abc"},
        {"  report.docx  ", "report.docx"},
        {"<a>|b?*\"\\", "ab"},
        {std::string("tab\there\x7f\x01", 11), "tabhere"},
        {"\u00a0\u3000name\u2003", "name"},
        {"...", ""},
        {"name. . .", "name"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad\xff", "bad\xef\xbf\xbd"},
    };
    for (const auto& r : rows) EXPECT_EQ(clean_file_name(r.typed), r.cleaned) << r.typed;
}

TEST(FileNames, CutTo255UnitsWithoutSplittingAPair) {
    EXPECT_EQ(clean_file_name(std::string(300, 'a')), std::string(255, 'a'));
    // 254 letters then an emoji (two UTF-16 units): the pair would straddle the limit and goes.
    std::string typed = std::string(254, 'a') + "\U0001F600" + "tail";
    EXPECT_EQ(clean_file_name(typed), std::string(254, 'a'));
    std::string fits = std::string(253, 'a') + "\U0001F600" + "tail";
    EXPECT_EQ(clean_file_name(fits), std::string(253, 'a') + "\U0001F600");
    // A cut that ends on a dot or a space does not leave it at the end.
    EXPECT_EQ(clean_file_name(std::string(252, 'a') + " b. c.d.docx"), std::string(252, 'a') + " b");
}

}  // namespace
