/*
 * Tests the asset server: serve looks a request path up in an asset table and answers with the
 * stored file's bytes, a MIME type and exactly the headers it was given, or with status 404 or
 * 500. security_headers and content_security_policy build that header set, and mime_type maps a
 * file name's extension. Every table is built in memory by test::MemoryAssets.
 */
#include "lib/assets.h"

#include <gtest/gtest.h>

#include "tests/support.h"

namespace oru::shell {
namespace {

// Copies the response bytes into a string so EXPECT_EQ can compare them and print them on failure.
std::string body(const Response& r) { return std::string(r.body.begin(), r.body.end()); }

TEST(Assets, ServesDecompressedFilesWithMimeTypesAndTheStartPageAtTheRoot) {
    // 200000 bytes, so a body far larger than the short text entries goes through the same path.
    std::string big(200000, 'x');
    // std::string("\0asm", 4) keeps all four bytes; a plain literal would stop at the leading NUL.
    test::MemoryAssets assets({{"index.html", "<!doctype html><p>hi"}, {"main.js", "console.log(1)"},
                               {"fonts/Liberation Sans.ttf", big}, {"oru-core.wasm", std::string("\0asm", 4)}});
    Headers headers = security_headers({});
    // The empty path and the root both give the start page, query and fragment are dropped, %20
    // decodes to a space, and paths that climb out, name a file outside the table, or carry a bad
    // or cut-short escape all answer 404.
    struct Case {
        std::string path;
        int status;
        std::string mime;
        std::string body;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8", "<!doctype html><p>hi"},
        {"", 200, "text/html; charset=utf-8", "<!doctype html><p>hi"},
        {"/index.html?x=1#top", 200, "text/html; charset=utf-8", "<!doctype html><p>hi"},
        {"/main.js", 200, "text/javascript; charset=utf-8", "console.log(1)"},
        {"/fonts/Liberation%20Sans.ttf", 200, "font/ttf", big},
        {"/oru-core.wasm", 200, "application/wasm", std::string("\0asm", 4)},
        {"/missing.js", 404, "", ""},
        {"/../CMakeLists.txt", 404, "", ""},
        {"/%2e%2e/etc/passwd", 404, "", ""},
        {"/etc/passwd", 404, "", ""},
        {"/%zz", 404, "", ""},
        {"/%4", 404, "", ""},
    };
    for (const auto& c : cases) {
        Response r = serve(assets.table, c.path, headers);
        EXPECT_EQ(r.status, c.status) << c.path;
        // Type and body are checked only for 200; a 404 answer need not carry them.
        if (c.status == 200) {
            EXPECT_EQ(r.mime, c.mime) << c.path;
            EXPECT_EQ(body(r), c.body) << c.path;
        }
        // Equality with the input set holds for 404s too, not only for found files.
        EXPECT_EQ(r.headers, headers) << "every response carries the security headers: " << c.path;
    }
}

TEST(Assets, DamagedStoredBytesGiveAServerErrorNotGarbage) {
    test::MemoryAssets assets({{"index.html", std::string(1000, 'a')}});
    // Only this copy is damaged; the span below points at it, so the table must not outlive it.
    EmbeddedFile broken = assets.table.files[0];
    broken.raw_size += 1;  // the stored size no longer matches what decompresses
    AssetTable table = assets.table;
    table.files = std::span<const EmbeddedFile>(&broken, 1);
    EXPECT_EQ(serve(table, "/", {}).status, 500);
}

TEST(SecurityHeaders, PolicyListsTheDirectivesInOrderWithTheInlineScriptHash) {
    Headers h = security_headers({"abc="});
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].first, "Content-Security-Policy");
    EXPECT_EQ(h[0].second,
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-abc='; style-src 'self'; "
              "img-src 'self' blob: data:; font-src 'self'; connect-src 'self' ipc:; worker-src 'self'; "
              "manifest-src 'self'; object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'; "
              "frame-ancestors 'none'");
    EXPECT_EQ(h[1], (std::pair<std::string, std::string>{"Cross-Origin-Opener-Policy", "same-origin"}));
    EXPECT_EQ(h[2].first, "Permissions-Policy");
    EXPECT_EQ(h[2].second,
              "camera=(), microphone=(), geolocation=(), payment=(), usb=(), serial=(), hid=(), bluetooth=(), "
              "midi=(), display-capture=()");
    EXPECT_EQ(h[3], (std::pair<std::string, std::string>{"X-Content-Type-Options", "nosniff"}));
    // With no hashes, script-src carries no sha256 source at all.
    EXPECT_EQ(content_security_policy({}).find("sha256"), std::string::npos);
}

TEST(MimeType, ByExtensionCaseInsensitive) {
    // Uppercase extensions still map; the directory part is not looked at.
    EXPECT_EQ(mime_type("a/B.CSS"), "text/css; charset=utf-8");
    EXPECT_EQ(mime_type("manifest.webmanifest"), "application/manifest+json");
    // The dot in the directory name is not taken as an extension, so a file without one falls back
    // to octet-stream.
    EXPECT_EQ(mime_type("dir.d/noext"), "application/octet-stream");
    EXPECT_EQ(mime_type("x.woff2"), "font/woff2");
}

}  // namespace
}  // namespace oru::shell
