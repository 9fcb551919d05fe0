// Every corpus .odt: damaged files fail with their codes; the others read, write and read again
// with the same entries, carried parts byte for byte and regenerated parts equal as XML trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "odf/errors.h"
#include "odf/package.h"
#include "odf/side_parts.h"
#include "odt/odt.h"
#include "odt/tests/normalize.h"
#include "xml/compare.h"
#include "xml/parser.h"
#include "zip/zip.h"

using namespace oru;
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> corpusDir() {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !*dir || !fs::is_directory(fs::path(dir) / "odt")) return std::nullopt;
    return fs::path(dir) / "odt";
}

Bytes slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> fileNames(ByteView zipBytes) {
    zip::UnzipOptions o;
    o.filter = [](const zip::EntryInfo&) { return false; };
    std::set<std::string> names;
    o.filter = [&](const zip::EntryInfo& e) {
        if (e.name.empty() || e.name.back() != '/') names.insert(e.name);
        return false;
    };
    zip::unzipSync(zipBytes, o);
    return names;
}

// The files damaged on purpose, with the code each must fail with.
const std::map<std::string, std::string> kDamaged = {
    {"damaged-not-a-zip.odt", "odf/parse-error/pkg"},
    {"damaged-mimetype-not-first.odt", "odf/parse-error/odt"},
    {"encrypted-password.odt", "odf/parse-error/encrypted"},
};

}  // namespace

TEST(OdtCorpus, DamagedFilesFailWithTheirCodes) {
    auto dir = corpusDir();
    if (!dir) GTEST_SKIP() << "no corpus (ORU_CORPUS_DIR): nothing to check";
    for (const auto& [name, code] : kDamaged) {
        Bytes b = slurp(*dir / name);
        ASSERT_FALSE(b.empty()) << name;
        try {
            odt::read(b, odt::ReadOptions::forAdapter());
            ADD_FAILURE() << name << " was read";
        } catch (const odf::OdfError& e) {
            EXPECT_EQ(e.code(), code) << name << ": " << e.what();
        }
    }
}

TEST(OdtCorpus, OpenThenSaveKeepsEveryPart) {
    auto dir = corpusDir();
    if (!dir) GTEST_SKIP() << "no corpus (ORU_CORPUS_DIR): nothing to check";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(*dir))
        if (e.path().extension() == ".odt" && !kDamaged.count(e.path().filename().string())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 10u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        Bytes src = slurp(path);
        odt::OdtDocument doc = odt::read(src, odt::ReadOptions::forAdapter());
        odt::WriteOptions wo;
        wo.keepVersion = true;
        Bytes out = odt::write(doc, wo);

        // Same entries (meta.xml is always written), nothing else: no part the source lacked.
        std::set<std::string> want = fileNames(src);
        want.insert("meta.xml");
        EXPECT_EQ(fileNames(out), want);

        odf::Package a = odf::package::read(src);
        odf::Package b = odf::package::read(out);
        EXPECT_EQ(a.mimetype, b.mimetype);
        for (const auto& [name, bytes] : a.parts.entries()) {
            const Bytes* again = b.parts.find(name);
            EXPECT_NE(again, nullptr) << name;
            if (!again) continue;
            if (!odf::isRegeneratedPart(name)) {
                EXPECT_TRUE(*again == bytes) << name << " not carried byte for byte";
                continue;
            }
            // Written without a change, content, styles and settings are the source's bytes.
            if (name != "meta.xml") {
                EXPECT_TRUE(*again == bytes) << name << " not written as read";
                continue;
            }
            auto diff = test::compareRegenerated(name, odf::decodeText(bytes), odf::decodeText(*again));
            EXPECT_EQ(diff, std::nullopt) << name;
        }
        // Every source manifest entry is still there with its media type.
        // (Entries for the mimetype and the manifest itself, which some writers list, are not
        // written again.)
        for (const auto& e : a.manifest.entries) {
            if (e.fullPath == "mimetype" || e.fullPath == "META-INF/manifest.xml") continue;
            const odf::ManifestEntry* m = b.manifest.find(e.fullPath);
            EXPECT_NE(m, nullptr) << e.fullPath;
            if (m && !odf::isRegeneratedPart(e.fullPath)) {
                EXPECT_EQ(m->mediaType, e.mediaType) << e.fullPath;
            }
        }

        // Reading what was written and writing it again gives the very same bytes.
        Bytes again = odt::write(odt::read(out, odt::ReadOptions::forAdapter()), wo);
        EXPECT_TRUE(again == out) << "second write differs";
        EXPECT_EQ(odt::toText(odt::read(out, odt::ReadOptions::forAdapter())), odt::toText(doc));
    }
}
