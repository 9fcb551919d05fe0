// Hostile and broken packages: each gets its code, class and message, and nothing is returned.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "opc/package.h"
#include "opc/tests/fixtures.h"
#include "zip/crc32.h"
#include "zip/tests/archive_builder.h"

namespace oru::opc {
namespace {

using namespace testing;
using zip::testing::ArchiveBuilder;
using zip::testing::RawEntry;

// Wraps the raw-entry builder so a case can pass a string; the entry is stored uncompressed and
// returned by value, so a case can rewrite its declared size or data before building the archive.
RawEntry storedEntry(std::string name, const std::string& data) { return zip::testing::stored(std::move(name), to_bytes(data)); }

// What a failing read must throw: the class name is compared with `name()`, the code with
// `code()`, the message with `what()`, and each listed context value by its JSON text.
struct Expected {
    const char* className;
    std::string code;
    std::string message;  // exact, or the start when it ends with "..."
    std::vector<std::pair<std::string, std::string>> context = {};  // keys and values as JSON
};

// Runs `run` and records a failure if it returns normally; only `OoxmlError` is caught, so any
// other exception type leaves the test.
void expectFailure(const std::function<void()>& run, const Expected& want, const std::string& name) {
    try {
        run();
        ADD_FAILURE() << name << ": no error";
    } catch (const OoxmlError& e) {
        EXPECT_STREQ(e.name(), want.className) << name;
        EXPECT_EQ(e.code(), want.code) << name;
        std::string message = e.what();
        // A trailing "..." turns the check into a prefix match. For example, "OPC: failed to unzip
        // archive: ..." compares only the first 30 characters. A message that is exactly "..." is
        // compared whole because of the size guard.
        if (want.message.size() > 3 && want.message.substr(want.message.size() - 3) == "...")
            EXPECT_EQ(message.substr(0, want.message.size() - 3), want.message.substr(0, want.message.size() - 3)) << name;
        else
            EXPECT_EQ(message, want.message) << name;
        // Only the listed keys are checked, and extra context keys are allowed; a missing key
        // makes the ASSERT return from this helper, skipping the remaining keys of this case but
        // not later cases.
        for (const auto& [key, json] : want.context) {
            const ContextValue* v = e.contextValue(key);
            ASSERT_NE(v, nullptr) << name << ": no context " << key;
            EXPECT_EQ(v->toJson(), json) << name << ": context " << key;
        }
    }
}

// One hostile input: the archive bytes, the failure it must give, the limits passed to `read`, and
// whether the main-document lookup must also run.
struct Case {
    const char* name;
    Bytes archive;
    Expected expected;
    Limits limits = {};
    bool findMainDocument = false;  // read, then look for the main document
};

// `builder` writes the hand-made raw entries, whose header fields can disagree with their data;
// the other cases come from `zipOf` and are well-formed archives.
std::vector<Case> hostileCases() {
    ArchiveBuilder builder;
    std::vector<Case> cases;
    Limits noFloor;  // the ratio rule on small entries too (it applies above 64 MiB by default)
    noFloor.ratioFloor = 0;

    {
        Entries many = minimalEntries();
        // Minimal has five entries, so 8188 empty extras are added to reach 8193, one more than
        // the 8192 reported as `max`.
        for (int i = 0; many.size() < 8193; ++i) many.emplace_back("extra/" + std::to_string(i) + ".bin", "");
        cases.push_back({"8193 entries: too many parts", zipOf(many),
                         {"ParseError", "opc/zip-bomb", "OPC: too many parts in archive",
                          {{"limit", "\"maxParts\""}, {"max", "8192"}}}});
    }
    {
        auto entries = rawMinimal();
        RawEntry big = storedEntry("word/media/big.bin", std::string(1024, 'x'));
        // 300 MiB is 314572800 bytes, above the 268435456 (256 MiB) reported as the default `max`.
        big.size = 300u << 20;  // declares 300 MiB
        entries.push_back(big);
        cases.push_back({"an entry declaring 300 MiB: over the declared-size limit", builder.build(entries),
                         {"ParseError", "opc/zip-bomb", "OPC: uncompressed payload exceeds limit",
                          {{"limit", "\"maxUncompressed\""}, {"max", "268435456"}}}});
    }
    {
        // Each extra is 600 bytes, under the 1000-plus limit on its own, so only the running total
        // of all seven entries can cross it.
        Entries entries = with(with(minimalEntries(), "a.bin", std::string(600, 'a')), "b.bin", std::string(600, 'b'));
        Limits small;
        small.maxUncompressed = 1000 + std::string(kContentTypes).size();
        // Zero turns the ratio check off, so this case can fail only on the size total.
        small.maxRatio = 0;
        cases.push_back({"the running total of declared sizes counts", zipOf(entries),
                         {"ParseError", "opc/zip-bomb", "OPC: uncompressed payload exceeds limit",
                          {{"limit", "\"maxUncompressed\""}}},
                         small});
    }
    {
        auto entries = rawMinimal();
        RawEntry bomb = storedEntry("word/media/bomb.bin", std::string(1024, 'z'));
        // 307200 / 1024 gives the ratio of 300 expected in the context.
        bomb.size = 300u << 10;  // 1 KiB that declares 300 KiB
        entries.push_back(bomb);
        cases.push_back({"1 KiB compressed declaring 300 KiB: ratio above 200", builder.build(entries),
                         {"ParseError", "opc/zip-bomb", "OPC: per-entry compression ratio exceeds limit",
                          {{"limit", "\"maxRatio\""}, {"max", "200"}, {"name", "\"word/media/bomb.bin\""}, {"ratio", "300"}}},
                         noFloor});
    }
    {
        // 307200 zero bytes deflate to a tiny entry, so the real ratio is far above 200; without
        // `noFloor` this entry would be below the default floor and go unchecked.
        Entries zeros = with(minimalEntries(), "word/media/zeros.bin", std::string(300 << 10, '\0'));
        cases.push_back({"a real deflated entry of zeros: ratio above 200", zipOf(zeros),
                         {"ParseError", "opc/zip-bomb", "OPC: per-entry compression ratio exceeds limit",
                          {{"name", "\"word/media/zeros.bin\""}}},
                         noFloor});
    }
    {
        auto entries = rawMinimal();
        RawEntry lie = storedEntry("word/media/empty.bin", "");
        lie.size = 300u << 10;  // compressed size 0: the ratio is not taken; the read fails on the size
        entries.push_back(lie);
        cases.push_back({"compressed size 0 never fails on the ratio", builder.build(entries),
                         {"ParseError", "opc/invalid-zip", "OPC: failed to unzip archive: ..."}});
    }
    cases.push_back({"1001 levels of nesting", zipOf(with(minimalEntries(), "word/document.xml", nested(1001)), 0),
                     {"ParseError", "opc/xml-too-deep", "OPC: part word/document.xml nests elements deeper than 1000",
                      {{"limit", "\"maxDepth\""}, {"max", "1000"}, {"partName", "\"word/document.xml\""}}}});
    cases.push_back({"nesting is checked in .vml parts whatever their case",
                     zipOf(with(minimalEntries(), "word/drawing1.VML", nested(1001)), 0),
                     {"ParseError", "opc/xml-too-deep", "OPC: part word/drawing1.VML nests elements deeper than 1000"}});
    cases.push_back({"nesting is checked in relationship parts",
                     zipOf(with(minimalEntries(), "word/_rels/document.xml.rels", nested(1001)), 0),
                     {"ParseError", "opc/xml-too-deep", "OPC: part word/_rels/document.xml.rels nests elements deeper than 1000"}});
    {
        Limits shallow;
        shallow.maxDepth = 3;
        // The minimal document nests w:document, w:body, w:p, w:r and w:t (5 levels), while
        // content types and relationships reach only 2, so word/document.xml is the part that
        // exceeds 3.
        cases.push_back({"maxDepth is the caller's", zipOf(minimalEntries()),
                         {"ParseError", "opc/xml-too-deep", "OPC: part word/document.xml nests elements deeper than 3"},
                         shallow});
    }
    {
        std::string rels = kRootRels;
        // 17 is the length of "word/document.xml"; the climbing target resolves to /etc/passwd,
        // which the package lacks.
        rels.replace(rels.find("word/document.xml"), 17, "../../../../etc/passwd");
        cases.push_back({"a relationship target climbing out of the package stays inside it, and is missing",
                         zipOf(with(minimalEntries(), "_rels/.rels", rels)),
                         {"ParseError", "docx/missing-document-part", "docx: missing part /etc/passwd",
                          {{"partName", "\"/etc/passwd\""}}},
                         {},
                         true});
    }
    cases.push_back({"no [Content_Types].xml", zipOf(without(minimalEntries(), "[Content_Types].xml")),
                     {"ParseError", "opc/missing-content-types", "OPC: missing [Content_Types].xml",
                      {{"partName", "\"[Content_Types].xml\""}}}});
    // `read` accepts this package; the failure comes only from the main-document lookup enabled by
    // the trailing `true`.
    cases.push_back({"no main document part", zipOf(without(minimalEntries(), "word/document.xml")),
                     {"ParseError", "docx/missing-document-part", "docx: missing part /word/document.xml"},
                     {},
                     true});
    cases.push_back({"no officeDocument relationship", zipOf(without(minimalEntries(), "_rels/.rels")),
                     {"ParseError", "docx/missing-officeDocument-rel", "docx: no officeDocument relationship"},
                     {},
                     true});
    {
        auto entries = rawMinimal();
        entries.push_back(storedEntry("word/../../evil.xml", "<x/>"));
        cases.push_back({"an entry name with a .. segment", builder.build(entries),
                         {"ParseError", "opc/invalid-zip",
                          "OPC: failed to unzip archive: zip-slip: unsafe entry path \"word/../../evil.xml\""}});
    }
    cases.push_back({"not an archive", to_bytes("just some text, no archive here"),
                     {"ParseError", "opc/invalid-zip", "OPC: failed to unzip archive: ..."}});
    {
        Bytes whole = zipOf(minimalEntries());
        // Keeps the first half of the archive bytes, so the read must fail rather than return a
        // partial package.
        cases.push_back({"an archive cut short", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)),
                         {"ParseError", "opc/invalid-zip", "OPC: failed to unzip archive: ..."}});
    }
    {
        auto entries = rawMinimal();
        // Index 2 is word/document.xml in the order `minimalEntries` gives.
        entries[2].data[entries[2].data.size() / 2] ^= 0x20;  // the document's bytes no longer match their CRC-32
        cases.push_back({"a CRC-32 mismatch", builder.build(entries),
                         {"ParseError", "opc/invalid-zip",
                          "OPC: failed to unzip archive: zip: incorrect data check (CRC-32 or size mismatch) for \"word/document.xml\""}});
    }
    cases.push_back({"[Content_Types].xml with another root", zipOf(with(minimalEntries(), "[Content_Types].xml", "<Typo/>")),
                     {"ParseError", "opc/content-types-bad-root", "OPC: expected <Types>, got <Typo>",
                      {{"elementName", "\"Typo\""}}}});
    cases.push_back({"[Content_Types].xml that is not XML",
                     zipOf(with(minimalEntries(), "[Content_Types].xml", "<Types><Default></Types>")),
                     {"ParseError", "opc/invalid-content-types", "OPC: failed to parse [Content_Types].xml"}});
    cases.push_back({"a relationship part with another root", zipOf(with(minimalEntries(), "_rels/.rels", "<Rels/>")),
                     {"ParseError", "opc/relationships-bad-root", "OPC: expected <Relationships>, got <Rels>"}});
    cases.push_back({"a relationship part that is not XML",
                     zipOf(with(minimalEntries(), "word/_rels/document.xml.rels", "<Relationships>")),
                     {"ParseError", "opc/invalid-rels", "OPC: failed to parse rels",
                      {{"partName", "\"word/_rels/document.xml.rels\""}, {"owner", "\"/word/document.xml\""}}}});
    return cases;
}

// Every case runs even after an earlier one fails, because `expectFailure` records failures
// instead of stopping.
TEST(OpcHostile, EachPackageFailsWithItsCode) {
    for (const Case& c : hostileCases()) {
        expectFailure(
            [&] {
                Package pkg = read(c.archive, c.limits);
                if (c.findMainDocument) officeDocumentPart(pkg);
            },
            c.expected, c.name);
    }
}

TEST(OpcHostile, UnderlyingErrorsAreKeptAsCause) {
    try {
        read(to_bytes("no archive"));
        FAIL();
    } catch (const ParseError& e) {
        // The wrapped ZIP-layer exception must be kept, and the outer message must be the fixed
        // prefix followed by its message.
        ASSERT_TRUE(e.cause());
        EXPECT_EQ(std::string("OPC: failed to unzip archive: ") + e.causeMessage(), e.what());
        try {
            std::rethrow_exception(e.cause());
        } catch (const Error& z) {
            // This catch covers only an `Error` cause; any other cause type leaves the test.
            EXPECT_TRUE(z.has_errno()) << "the ZIP layer's own error, with its errno";
        }
    }
}

// Each zero limit is tried alone, on input that the nonzero default would reject.
TEST(OpcHostile, LimitsSetToZeroAreOff) {
    Entries many = minimalEntries();
    for (int i = 0; many.size() < 8193; ++i) many.emplace_back("extra/" + std::to_string(i) + ".bin", "");
    Limits noCount;
    noCount.maxParts = 0;
    // The 8193 entries give 8190 parts, so three of the entries are not counted as parts, and no
    // count limit applies.
    EXPECT_EQ(read(zipOf(many), noCount).parts.size(), 8193u - 3);

    Limits noDepth;
    noDepth.maxDepth = 0;
    std::string deep = nested(5000);
    // Stored at level 0 so the ratio check cannot reject it; the size comparison shows the
    // 5000-level part is carried byte for byte.
    Package pkg = read(zipOf(with(minimalEntries(), "word/deep.xml", deep), 0), noDepth);
    ASSERT_NE(pkg.part("/word/deep.xml"), nullptr);
    EXPECT_EQ(pkg.part("/word/deep.xml")->size(), deep.size());

    Limits noRatio;
    noRatio.maxRatio = 0;
    noRatio.ratioFloor = 0;  // so that only the switch lets the small bomb through
    // The 300 KiB of zeros is deflated here, so the ratio is real; with both switches off the read
    // must succeed.
    EXPECT_NO_THROW(read(zipOf(with(minimalEntries(), "zeros.bin", std::string(300 << 10, '\0'))), noRatio));
}

TEST(OpcHostile, DepthLimitIsExact) {
    // 1000 levels pass; self-closing elements, comments, CDATA, PIs and quoted ">" do not count.
    std::string inner = "<leaf/><!-- <a><b> --><![CDATA[<c><d>]]><?pi <x>?><q a='>' b=\"/>\"/>";
    // Exactly 1000 levels plus markup that must not add depth, read with the default limit, must
    // not throw.
    EXPECT_NO_THROW(read(zipOf(with(minimalEntries(), "word/document.xml", nested(1000, inner)), 0)));

    // One direct scan: text, depth limit and whether the text must count as deeper than the limit.
    struct Scan {
        const char* name;
        std::string text;
        std::uint64_t limit;
        bool tooDeep;
    };
    // Traced examples: "<a><b><c>" reaches depth 3 > 2 before the 1000 x's, so it is too deep. "<b
    // t='/>'>" is still an open tag, so <c> is at depth 3. <a/> alone has depth 0, which a limit
    // of 0 allows. An unterminated "<c x='" is never counted, leaving depth 2.
    const Scan scans[] = {
        {"exactly at the limit", nested(3), 3, false},
        {"one past the limit", nested(4), 3, true},
        {"siblings do not add up", "<a><b></b><b></b><b></b></a>", 2, false},
        {"self-closing with attributes", "<a><b x='1'/><b y=\"2\" /></a>", 1, false},
        {"a quoted > inside a start tag", "<a><b t='x>y'><c/></b></a>", 2, false},
        {"a quoted /> does not close", "<a><b t='/>'><c></c></b></a>", 2, true},
        {"comment markup is skipped", "<a><!--<b><c>--></a>", 1, false},
        {"CDATA markup is skipped", "<a><![CDATA[<b><c>]]></a>", 1, false},
        {"declarations are skipped", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", 0, false},
        {"an unterminated start tag ends the scan", "<a><b><c x='", 2, false},
        {"an unterminated comment ends the scan", "<a><!-- <b><c>", 1, false},
        {"the scan stops at the first excess", "<a><b><c>" + std::string(1000, 'x'), 2, true},
    };
    // `nestsDeeperThan` is called on the text itself, so these rows test the depth scan without
    // building a package.
    for (const auto& s : scans) EXPECT_EQ(nestsDeeperThan(s.text, s.limit), s.tooDeep) << s.name;
}

}  // namespace
}  // namespace oru::opc
