/*
 * Tests how launch arguments turn into files and how the page reaches those files.
 * collect_launch_files keeps existing regular files, given as paths or local file addresses, in
 * canonical absolute form. path_from_file_uri and looks_like_uri decode addresses and tell them
 * apart from paths. LaunchFileStore gives each file a random token, and handle_file_command
 * answers read and write requests that carry only tokens, with Base64 data and errors as JSON
 * strings.
 */
#include "launch/launch_files.h"

#include <gtest/gtest.h>

#include "launch/file_uri.h"

#include <nlohmann/json.hpp>

#include "tests/support.h"

namespace oru::shell {
namespace {
namespace fs = std::filesystem;

// Missing files, folders, options and empty strings are dropped. "./sub/../sub/b.md" and the
// symlink both resolve to b, and duplicates are kept, so three entries remain.
TEST(LaunchFiles, KeepsExistingRegularFilesInOrderAbsoluteAndCanonical) {
    test::TempDir dir;
    auto a = dir.write("a.docx", "A");
    auto b = dir.write("sub/b.md", "B");
    fs::create_directories(dir.path() / "folder");
    fs::create_symlink(b, dir.path() / "link.md");
    fs::path old_cwd = fs::current_path();
    // The working folder is changed so relative arguments resolve inside the temporary folder. It
    // is restored before any ASSERT, so a failure cannot leave it changed.
    fs::current_path(dir.path());
    auto files = collect_launch_files({"a.docx", "missing.odt", "folder", "--option", "./sub/../sub/b.md", "link.md", ""});
    fs::current_path(old_cwd);
    ASSERT_TRUE(files);
    std::vector<fs::path> expected{fs::canonical(a), fs::canonical(b), fs::canonical(b)};
    EXPECT_EQ(*files, expected);
    for (const auto& f : *files) EXPECT_TRUE(f.is_absolute());
}

TEST(LaunchFiles, NoUsableArgumentMeansNone) {
    EXPECT_FALSE(collect_launch_files({}));
    // An empty argument list, a missing file, the root folder and an option all give nullopt
    // rather than an empty list.
    EXPECT_FALSE(collect_launch_files({"/no/such/file", "/", "-x"}));
}

TEST(LaunchFiles, LocalFileAddressesCountAsTheirPathsAndOtherAddressesAsNothing) {
    test::TempDir dir;
    // The name holds a space, UTF-8 é, '#' and '%', which the address below encodes as %20, %C3%A9
    // or %c3%a9, %23 and %25.
    auto spaced = dir.write("My Docs/r\xc3\xa9sum\xc3\xa9 #1%.docx", "A");
    auto plain = dir.write("b.md", "B");
    // A folder named like a scheme, so that "https://..." would resolve as a relative path.
    dir.write("https:/host/c.txt", "C");
    std::string base = dir.path().string();
    fs::path old_cwd = fs::current_path();
    fs::current_path(dir.path());
    // Kept: the decoded address, the LocalHost address (scheme and host match in any case) and the
    // plain path. Dropped: the other host, https, the missing file and the folder. That leaves
    // three entries.
    auto files = collect_launch_files({
        "file://" + base + "/My%20Docs/r%C3%A9sum%c3%a9%20%231%25.docx",
        "FILE://LocalHost" + base + "/b.md",
        "file://otherhost" + base + "/b.md",
        "https://host/c.txt",
        "file://" + base + "/missing.odt",
        "file://" + base,  // a folder
        plain.string(),
    });
    fs::current_path(old_cwd);
    ASSERT_TRUE(files);
    std::vector<fs::path> expected{fs::canonical(spaced), fs::canonical(plain), fs::canonical(plain)};
    EXPECT_EQ(*files, expected);
    // When nothing usable remains, the result is nullopt.
    EXPECT_FALSE(collect_launch_files({"file://remote/" + base + "/b.md", "sftp://" + base + "/b.md"}));
}

// Only an empty host or a case-insensitive "localhost" counts. Escapes decode in either case, so
// "%2e%2E" gives ".." inside a name. Broken escapes, %00, an escaped '/', a query or a fragment
// make the address unusable.
TEST(FileUri, DecodesLocalAddressesOnly) {
    struct Case {
        std::string uri;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///home/u/a.docx", "/home/u/a.docx"},
        {"file://localhost/home/u/a.docx", "/home/u/a.docx"},
        {"File://LOCALHOST/a", "/a"},
        {"file:///a%20b/%E2%82%AC%2e%2Emd", "/a b/\xe2\x82\xac..md"},
        {"file:///a+b;c=d&e", "/a+b;c=d&e"},  // no form decoding in a path
        {"file:///", "/"},
        // Not a local file.
        {"file://server/share/a.docx", std::nullopt},
        {"file://localhost.example/a", std::nullopt},
        {"file://user@localhost/a", std::nullopt},
        {"file://localhost", std::nullopt},
        {"file://", std::nullopt},
        {"file:/home/u/a.docx", std::nullopt},
        {"https://localhost/a.docx", std::nullopt},
        {"/home/u/a.docx", std::nullopt},
        // Bad escapes, NUL, an escaped separator, a query or fragment.
        {"file:///a%2", std::nullopt},
        {"file:///a%", std::nullopt},
        {"file:///a%zz", std::nullopt},
        {"file:///a%00.docx", std::nullopt},
        {"file:///etc%2Fpasswd", std::nullopt},
        {"file:///a.docx?x=1", std::nullopt},
        {"file:///a.docx#top", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(path_from_file_uri(c.uri), c.path) << c.uri;
}

// The cases show a scheme must start with a letter, may hold letters, digits, '+', '-' and '.',
// and must be followed by "://".
TEST(FileUri, TellsAddressesFromPaths) {
    for (std::string uri : {"file:///a", "https://x/y", "x-scheme+1.0://z", "SFTP://h/p"})
        EXPECT_TRUE(looks_like_uri(uri)) << uri;
    for (std::string path : {"/home/u/a.docx", "a.docx", "dir/file:x", "://x", "1file://x", "my file://x", "c:\\x",
                             "a/b://c", ""})
        EXPECT_FALSE(looks_like_uri(path)) << path;
}

// The "\\?\" prefix is removed, and "\\?\UNC\" becomes a plain "\\" network path; other paths are
// left unchanged.
TEST(LaunchFiles, ExtendedLengthPrefixesAreRemoved) {
    EXPECT_EQ(strip_extended_prefix("\\\\?\\C:\\Docs\\a.docx"), "C:\\Docs\\a.docx");
    EXPECT_EQ(strip_extended_prefix("\\\\?\\UNC\\server\\share\\a.docx"), "\\\\server\\share\\a.docx");
    EXPECT_EQ(strip_extended_prefix("/home/u/a.docx"), "/home/u/a.docx");
}

struct Answer {
    bool ok = false;
    nlohmann::json value;
};

// Sends the arguments as JSON text and parses the answer the callback gives. It also checks that
// the command was recognised.
Answer call(const LaunchFileStore& store, const std::string& command, const nlohmann::json& args) {
    Answer a;
    bool handled = handle_file_command(store, command, args.dump(), [&](bool ok, std::string json) {
        a.ok = ok;
        a.value = nlohmann::json::parse(json);
    });
    EXPECT_TRUE(handled);
    return a;
}

TEST(LaunchFileStore, PageReadsAndWritesThroughTokensAndNeverSeesThePath) {
    test::TempDir dir;
    // Ten bytes including NUL and 0xff, so the length is given explicitly; its Base64 below is 16
    // characters ending in "==".
    auto path = dir.write("docs/report.md", std::string("# Title\n\0\xff", 10));
    LaunchFileStore store;
    FileRef ref = store.add(path);
    EXPECT_EQ(ref.name, "report.md");
    // A token is 32 characters long, does not contain the folder, and is new on every add, even
    // for the same path.
    EXPECT_EQ(ref.token.size(), 32u);
    EXPECT_EQ(ref.token.find(dir.path().string()), std::string::npos);
    EXPECT_NE(store.add(path).token, ref.token);

    Answer read = call(store, "oru_file_read", {{"token", ref.token}});
    ASSERT_TRUE(read.ok) << read.value;
    EXPECT_EQ(read.value["name"], "report.md");
    EXPECT_EQ(read.value["size"], 10);
    EXPECT_EQ(read.value["data"], "IyBUaXRsZQoA/w==");
    EXPECT_GT(read.value["lastModified"].get<std::int64_t>(), 0);

    // The test itself shows "aGVsbG8=" decodes to "hello", since that is what the file holds
    // afterwards.
    Answer write = call(store, "oru_file_write", {{"token", ref.token}, {"data", "aGVsbG8="}});
    ASSERT_TRUE(write.ok) << write.value;
    EXPECT_EQ(test::read_text(path), "hello");
}

TEST(LaunchFileStore, BadRequestsAreRefusedWithoutTouchingTheFile) {
    test::TempDir dir;
    auto path = dir.write("keep.txt", "original");
    LaunchFileStore store;
    FileRef ref = store.add(path);
    struct Case {
        std::string command;
        nlohmann::json args;
    } cases[] = {
        {"oru_file_read", {{"token", "0123456789abcdef0123456789abcdef"}}},
        {"oru_file_read", nlohmann::json::object()},
        {"oru_file_read", {{"token", 5}}},
        {"oru_file_write", {{"token", ref.token}}},
        {"oru_file_write", {{"token", ref.token}, {"data", "not base64!"}}},
        {"oru_file_write", {{"token", "../keep.txt"}, {"data", "aGVsbG8="}}},
    };
    for (const auto& c : cases) {
        Answer a = call(store, c.command, c.args);
        EXPECT_FALSE(a.ok) << c.args;
        // Every refusal is answered with a JSON string, and the file stays "original".
        EXPECT_TRUE(a.value.is_string());
    }
    EXPECT_EQ(test::read_text(path), "original");
    // An unknown command returns false, leaving it to other handlers.
    EXPECT_FALSE(handle_file_command(store, "oru_other", "{}", [](bool, std::string) {}));
}

TEST(LaunchFileStore, AFailedWriteNamesNoFolder) {
    test::TempDir dir;
    auto path = dir.write("gone/keep.txt", "original");
    LaunchFileStore store;
    FileRef ref = store.add(path);
    fs::remove_all(dir.path() / "gone");  // the folder went away after the launch
    Answer a = call(store, "oru_file_write", {{"token", ref.token}, {"data", "aGVsbG8="}});
    EXPECT_FALSE(a.ok);
    // The error names the file but not the folder that held it.
    EXPECT_EQ(a.value.get<std::string>().find(dir.path().string()), std::string::npos) << a.value;
    EXPECT_NE(a.value.get<std::string>().find("keep.txt"), std::string::npos) << a.value;
    // The failed write must not recreate the missing folder.
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
}

}  // namespace
}  // namespace oru::shell
