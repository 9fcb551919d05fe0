// The built executable end to end, under a virtual display: oru-writer is started as its own
// process with documents on its command line; the developer probe (src/gtk/probe.h) runs a
// script in the page once it has loaded and writes what the page sees; a screenshot of the
// window goes to the test output folder.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <nlohmann/json.hpp>
#include <set>

#include "lib/assets.h"
#include "tests/process.h"
#include "tests/support.h"
#include "update/minisign.h"

namespace oru::shell {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the page reports: the launch queue's parameters read through the handles, the host
// description, and the headers of a response of the application origin.
constexpr const char* kProbe = R"JS(
const params = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error('no launch files reached the page')), 15000);
  launchQueue.setConsumer((p) => { clearTimeout(timer); resolve(p); });
});
const files = [];
for (const handle of params.files) {
  const file = await handle.getFile();
  files.push({ kind: handle.kind, name: handle.name, fileName: file.name,
               bytes: Array.from(new Uint8Array(await file.arrayBuffer())) });
}
const response = await fetch('index.html');
const headers = {};
for (const name of ['content-security-policy', 'cross-origin-opener-policy', 'permissions-policy',
                    'x-content-type-options', 'content-type']) headers[name] = response.headers.get(name);
const meta = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
return { info: globalThis.__oruNativeInfo, frozen: Object.isFrozen(params) && Object.isFrozen(params.files),
         files, status: response.status, headers, page: await response.text(),
         metaPolicy: meta ? meta.getAttribute('content') : null, url: location.href };
)JS";

std::string env_or(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// The Base64 SHA-256 of each inline script (no src attribute) of a page.
std::vector<std::string> inline_script_hashes(const std::string& html) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while ((pos = html.find("<script", pos)) != std::string::npos) {
        std::size_t open_end = html.find('>', pos), close = html.find("</script>", pos);
        if (open_end == std::string::npos || close == std::string::npos) break;
        std::string tag = html.substr(pos, open_end - pos);
        if (tag.find(" src=") == std::string::npos) {
            std::string body = html.substr(open_end + 1, close - open_end - 1);
            unsigned char digest[crypto_hash_sha256_BYTES];
            crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(body.data()), body.size());
            out.push_back(base64_encode(ByteView(digest, sizeof digest)));
        }
        pos = close + 1;
    }
    return out;
}

// What a screenshot shows: its size and how many colours the area below the title bar holds.
struct Picture {
    int width = 0, height = 0;
    std::size_t content_colours = 0;
};

Picture look_at(const fs::path& png) {
    Picture p;
    GdkPixbuf* image = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
    if (!image) return p;
    p.width = gdk_pixbuf_get_width(image);
    p.height = gdk_pixbuf_get_height(image);
    std::set<std::uint32_t> colours;
    const guchar* px = gdk_pixbuf_read_pixels(image);
    int stride = gdk_pixbuf_get_rowstride(image), channels = gdk_pixbuf_get_n_channels(image);
    for (int y = 80; y < p.height - 8; y += 2)
        for (int x = 8; x < p.width - 8; x += 2) {
            const guchar* c = px + y * stride + x * channels;
            colours.insert(std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2]);
        }
    p.content_colours = colours.size();
    g_object_unref(image);
    return p;
}

TEST(HostEndToEnd, TwoLaunchedDocumentsReachThePageWhichIsServedWithTheSecurityHeaders) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (the test runs under xvfb-run)";
    ASSERT_GE(sodium_init(), 0);
    test::TempDir dir;
    // A private home for the host's state and web storage; automatic update checks off, so the
    // test never reaches for the network.
    dir.write("data/com.orucloud.writer/update-state.txt", "oru-update-state/1\nautomatic 0\nlast-check 0\n");
    const std::string a_text = "# Launched\n\nFrom the command line.\n";
    const std::string b_text = "caf\xc3\xa9 \xe2\x80\x94 second\r\n";
    dir.write("work/docs/a.md", a_text);
    fs::path b = dir.write("work/docs/b.txt", b_text);
    dir.write("probe.js", kProbe);
    fs::path result = dir.path() / "probe-result.json", err = dir.path() / "stderr.txt";

    // In order: a relative path, a missing file, a folder, an absolute path.
    test::SpawnOptions o;
    o.cwd = dir.path() / "work";
    o.env = {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "XDG_CACHE_HOME=" + (dir.path() / "cache").string(),
             "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
             "ORU_WRITER_PROBE_SCRIPT=" + (dir.path() / "probe.js").string(), "ORU_WRITER_PROBE_RESULT=" + result.string()};
    o.err = err;
    pid_t pid = test::spawn_process({ORU_WRITER_EXE, "docs/a.md", "docs/c.odt", "docs", b.string()}, o);
    ASSERT_GT(pid, 0) << "cannot start " << ORU_WRITER_EXE;
    struct Stop {
        pid_t pid;
        ~Stop() { test::stop_process(pid); }
    } stop{pid};

    // Whether the host has ended (then it is reaped, and never signalled afterwards).
    auto ended = [&] {
        if (stop.pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid) stop.pid = -1;
        return stop.pid < 0;
    };
    bool written = test::wait_until([&] { return fs::exists(result) || ended(); }, 25s);
    ASSERT_TRUE(written) << "the page never answered; stderr:\n" << test::read_text(err);
    ASSERT_TRUE(fs::exists(result)) << "the host ended early; stderr:\n" << test::read_text(err);
    auto got = nlohmann::json::parse(test::read_text(result), nullptr, false);
    ASSERT_TRUE(got.is_object()) << test::read_text(result);
    ASSERT_FALSE(got.contains("probeError")) << got.dump();

    EXPECT_EQ(got["url"], "oru://localhost/index.html");
    EXPECT_EQ(got["info"], nlohmann::json::parse(R"({"native":true,"platform":"linux","version":"0.1.0","shell":"0.1.0","channel":"site"})"));
    EXPECT_EQ(got["frozen"], true);
    ASSERT_EQ(got["files"].size(), 2u) << "exactly the two documents, in command-line order";
    auto expect_file = [&](const nlohmann::json& f, const std::string& name, const std::string& text) {
        EXPECT_EQ(f["kind"], "file");
        EXPECT_EQ(f["name"], name);
        EXPECT_EQ(f["fileName"], name);
        std::vector<int> bytes(text.begin(), text.end());
        for (auto& v : bytes) v &= 0xFF;
        EXPECT_EQ(f["bytes"].get<std::vector<int>>(), bytes) << name;
    };
    expect_file(got["files"][0], "a.md", a_text);
    expect_file(got["files"][1], "b.txt", b_text);
    EXPECT_EQ(got.dump().find(dir.path().string()), std::string::npos) << "no path reaches the page";

    EXPECT_EQ(got["status"], 200);
    const auto& h = got["headers"];
    std::string page = got["page"].get<std::string>();
    auto hashes = inline_script_hashes(page);
    EXPECT_FALSE(hashes.empty()) << "the index page has its import map inline";
    EXPECT_EQ(h["content-security-policy"], content_security_policy(hashes));
    EXPECT_EQ(h["content-security-policy"], got["metaPolicy"].get<std::string>() + "; frame-ancestors 'none'")
        << "the page's own policy is the same, without frame-ancestors";
    EXPECT_EQ(h["cross-origin-opener-policy"], "same-origin");
    EXPECT_EQ(h["permissions-policy"],
              "camera=(), microphone=(), geolocation=(), payment=(), usb=(), serial=(), hid=(), bluetooth=(), midi=(), "
              "display-capture=()");
    EXPECT_EQ(h["x-content-type-options"], "nosniff");
    EXPECT_EQ(h["content-type"], "text/html; charset=utf-8");

    // The window as the user sees it.
    ASSERT_FALSE(ended()) << "the host is still running; stderr:\n" << test::read_text(err);
    fs::path out_dir = fs::path(env_or("ORU_BUILD_DIR", fs::temp_directory_path().string())) / "test-output";
    fs::create_directories(out_dir);
    fs::path shot = out_dir / "oru-writer-e2e.png";
    // The page paints a moment after its scripts ran: photograph until the web view shows it.
    Picture picture;
    test::wait_until([&] {
        fs::remove(shot);
        pid_t shooter = test::spawn_process({ORU_SCREENSHOT_EXE, "--window", shot.string()});
        auto status = shooter > 0 ? test::wait_for_exit(shooter, 15s) : std::nullopt;
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return false;
        picture = look_at(shot);
        return picture.content_colours >= 3;
    }, 20s);
    int width = picture.width, height = picture.height;
    ASSERT_TRUE(fs::exists(shot)) << "no screenshot was taken";
    // The window at its configured size (1200 x 820), with the page drawn in it: text on a
    // background, not one flat colour.
    EXPECT_GE(width, 1200);
    EXPECT_GE(height, 820);
    EXPECT_GE(picture.content_colours, 3u) << "the web view shows no page";
    std::printf("screenshot: %s (%dx%d)\n", shot.c_str(), width, height);

    // Nothing failed on the host's side.
    std::string diagnostics = test::read_text(err);
    EXPECT_EQ(diagnostics.find("oru-native-shell: "), std::string::npos) << diagnostics;
}

}  // namespace
}  // namespace oru::shell
