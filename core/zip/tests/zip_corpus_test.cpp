// Every Word and OpenDocument file of the shared test corpus: the ones `unzip -t` passes read with
// every CRC checked and as many entries as it lists; the damaged ones fail with their code. Prints a
// note and passes when the corpus is not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/error.h"
#include "zip/zip.h"

namespace oru::zip {
namespace {

namespace fs = std::filesystem;

TEST(ZipCorpus, ReadsWhatUnzipPassesAndRefusesTheDamaged) {
    const char* env = std::getenv("ORU_CORPUS_DIR");
    if (!env || !fs::exists(fs::path(env) / "VERIFY.tsv")) GTEST_SKIP() << "note: corpus not found; skipped";
    std::ifstream tsv(fs::path(env) / "VERIFY.tsv");
    std::string line;
    std::getline(tsv, line);  // header
    int read = 0, refused = 0;
    while (std::getline(tsv, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
        if (cols.size() < 5) continue;
        const std::string& file = cols[0];
        std::ifstream in(fs::path(env) / file, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file);
        bool unzipPasses = cols[1] == "pass";
        // Overlapping entries are refused by unzip but are well-formed for this reader.
        bool overlapping = cols[3].find("overlapped") != std::string::npos;
        if (unzipPasses || overlapping) {
            UnzipOptions o;
            o.maxOutput = 256u << 20;
            Unzipped u = unzipSync(bytes, o);
            if (unzipPasses && !cols[4].empty()) {
                EXPECT_EQ(u.size(), static_cast<std::size_t>(std::stoul(cols[4])));
            }
            ++read;
        } else {
            try {
                unzipSync(bytes);
                ADD_FAILURE() << "expected an error";
            } catch (const Error& e) {
                // A damaged entry may show first in its local header, which must agree with the directory.
                bool badCrc = cols[3].find("bad CRC") != std::string::npos;
                if (badCrc && e.code() != "EHEADERMISMATCH") EXPECT_EQ(e.code(), "ECHECKSUM") << e.what();
                if (!badCrc) EXPECT_EQ(e.code(), "EBADFORMAT") << e.what();
            }
            ++refused;
        }
    }
    EXPECT_GT(read, 50);
    EXPECT_GE(refused, 4);
}

}  // namespace
}  // namespace oru::zip
