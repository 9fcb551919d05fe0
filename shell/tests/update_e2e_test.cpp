// The update end to end: a portable copy in a temporary folder checks a local HTTPS server on
// 127.0.0.1 (openssl s_server with a throw-away certificate), downloads a payload signed by the
// minisign program with a throw-away key, and replaces and restarts itself; every way to fail
// ends with its outcome and leaves the running copy as it was. The copy is the stand-in of
// update_standin.cpp (the host's update code on a headless platform whose user answers Yes).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/process.h"
#include "tests/support.h"
#include "update/minisign.h"

namespace oru::shell {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a tool to its end; its exit code, or -1. Its chatter on standard output is dropped.
int run(const std::vector<std::string>& args) {
    // Only standard output is redirected; standard error goes wherever SpawnOptions sends it by
    // default.
    test::SpawnOptions o;
    o.out = "/dev/null";
    pid_t pid = test::spawn_process(args, o);
    if (pid <= 0) return -1;
    // A tool still running after 30 s is stopped and reported as -1, so a hung tool fails the
    // caller instead of hanging the suite.
    auto status = test::wait_for_exit(pid, 30s);
    if (!status) {
        test::stop_process(pid);
        return -1;
    }
    // A process ended by a signal also gives -1, so only a normal exit yields a code.
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// `command -v` exits 0 only when the shell finds the program, and a shell that fails or hangs
// gives -1, so both count as missing.
bool have(const char* program) { return run({"sh", "-c", std::string("command -v ") + program + " >/dev/null"}) == 0; }

// Returns a listening loopback socket, or -1 when bind or listen fails, and stores the port it got
// in `*port`.
int listen_loopback(int* port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves sin_port at 0, so bind lets the kernel choose a free port, which
    // getsockname then reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 8) != 0) return -1;
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return s;
}

// True once something accepts TCP connections on the loopback port, which lets callers poll for a
// server that is still starting.
bool accepts(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A plain-HTTP server that answers every request with `body` and counts its connections: the
// host must refuse plain HTTP before it connects, although this server would answer.
class PlainHttpServer {
public:
    // The socket listens before the thread starts, so port() is valid as soon as the constructor
    // returns.
    PlainHttpServer() {
        fd_ = listen_loopback(&port_);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                // The 50 ms poll timeout makes the loop see `stop_` at least that often, so the
                // destructor's join waits at most about that long.
                if (::poll(&p, 1, 50) <= 0) continue;
                int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) continue;
                // Counted on accept, before the request is read, so even a client that sends
                // nothing and leaves shows up in the count.
                ++connections;
                char buf[4096];
                (void)::recv(c, buf, sizeof buf, 0);
                // `body` is copied for each connection, so the test can set it after construction,
                // before any check runs.
                std::string b = body;
                // An HTTP/1.0 answer with an exact Content-Length, after which the connection is
                // closed.
                std::string r = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(b.size()) + "\r\n\r\n" + b;
                (void)::send(c, r.data(), r.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    // Stopping and joining the thread before closing the socket keeps the loop from polling a
    // closed descriptor.
    ~PlainHttpServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    // Atomic because the server thread increments it while the test thread reads it.
    std::atomic<int> connections{0};
    std::string body;

private:
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A throw-away minisign key pair made by the minisign program.
struct MinisignKeyPair {
    fs::path pub, sec;
    // The whole text of the .pub file, Base64-encoded, is what the updater settings take as
    // "pubkey".
    std::string pubkey_setting() const { return base64_encode(as_bytes(test::read_text(pub))); }
    // The Base64 signature file for `file`, as a manifest carries it.
    std::string sign(const fs::path& file, const std::string& trusted_comment) const {
        // Any earlier signature file is removed first, so a failed minisign run cannot leave an
        // old signature to be read and returned.
        fs::path sig = file.string() + ".minisig";
        fs::remove(sig);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void; the trusted comment (-t) is where these tests put the version the
        // updater compares.
        EXPECT_EQ(run({"minisign", "-S", "-s", sec.string(), "-m", file.string(), "-x", sig.string(), "-t", trusted_comment}), 0);
        // The whole signature file, both comment lines included, Base64-encoded.
        return base64_encode(as_bytes(test::read_text(sig)));
    }
};

// One temporary folder, the two key pairs and one HTTPS server are built once and shared by every
// test in the suite.
struct UpdateEndToEnd : ::testing::Test {
    // Allocated only when both tools are present; SetUp skips every test otherwise, so tests never
    // see it null.
    static inline test::TempDir* dir = nullptr;
    // The settings trust only `key`; `other_key` exists to sign payloads that must be refused.
    static inline MinisignKeyPair key, other_key;
    static inline pid_t server = -1;
    static inline std::string base;
    static inline std::string skip_reason;
    static inline std::string standin;  // the stand-in's bytes: the running version

    static void SetUpTestSuite() {
        for (const char* tool : {"openssl", "minisign"})
            if (!have(tool)) skip_reason += std::string("no ") + tool + " (scripts/deps.sh test); ";
        // Leaving early keeps the suite from failing on missing tools: SetUp turns the collected
        // reason into a skip.
        if (!skip_reason.empty()) return;
        dir = new test::TempDir;
        const fs::path& d = dir->path();
        fs::create_directories(d / "www");
        // -W makes the secret keys without a password, so later signing runs need no prompt.
        for (auto [pair, name] : {std::pair{&key, "key"}, std::pair{&other_key, "other"}}) {
            pair->pub = d / (std::string(name) + ".pub");
            pair->sec = d / (std::string(name) + ".key");
            ASSERT_EQ(run({"minisign", "-G", "-W", "-p", pair->pub.string(), "-s", pair->sec.string()}), 0);
        }
        ASSERT_EQ(run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", (d / "cert.key").string(), "-out", (d / "cert.pem").string(), "-days", "1", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}),
                  0);
        // Finds a free port by binding and closing a socket at once, so the server can be told
        // which port to take.
        int port = 0;
        int probe = listen_loopback(&port);
        ::close(probe);
        // -HTTP serves each file as a complete response, headers included: the test writes them.
        test::SpawnOptions o;
        // With -HTTP the server looks up request paths under this folder, which is where `serve`
        // writes its files.
        o.cwd = d / "www";
        o.out = d / "server.out";
        o.err = d / "server.err";
        server = test::spawn_process({"openssl", "s_server", "-quiet", "-HTTP", "-accept", "127.0.0.1:" + std::to_string(port),
                                      "-cert", (d / "cert.pem").string(), "-key", (d / "cert.key").string()},
                                     o);
        ASSERT_GT(server, 0);
        // Polls for up to 10 s until the server accepts connections, so no test starts before it
        // listens.
        ASSERT_TRUE(test::wait_until([&] { return accepts(port); }, 10s)) << "the HTTPS server did not start";
        base = "https://127.0.0.1:" + std::to_string(port);
        // The bytes every copy starts with and every failed update must leave in place.
        standin = test::read_text(ORU_UPDATE_STANDIN_EXE);
        ASSERT_FALSE(standin.empty());
    }
    static void TearDownTestSuite() {
        // Stopping the server before deleting the folder keeps it from serving from a folder that
        // is gone.
        test::stop_process(server);
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    }

    // Publishes `body` at `path` on the HTTPS server; `declared` is the Content-Length it claims.
    static void serve(const std::string& path, const std::string& body, std::size_t declared, const char* type) {
        // The headers are part of the file because the server sends each file unchanged; a
        // `declared` longer than the body makes the client receive fewer bytes than announced, as
        // the "truncated" case needs.
        dir->write("www/" + path, "HTTP/1.0 200 OK\r\nContent-Type: " + std::string(type) +
                                      "\r\nContent-Length: " + std::to_string(declared) + "\r\n\r\n" + body);
    }
    // The common case: Content-Length equals the body's real size.
    static void serve(const std::string& path, const std::string& body, const char* type = "application/octet-stream") {
        serve(path, body, body.size(), type);
    }

    // A manifest in the form the updater reads, with one portable entry.
    static std::string manifest(const std::string& version, const std::string& url, const std::string& signature) {
        // The single platform entry is keyed "linux-x86_64-portable", the key the portable copies
        // in these tests look up.
        return nlohmann::json{{"version", version},
                              {"notes", "test release"},
                              {"pub_date", "2026-12-01T10:00:00Z"},
                              {"platforms", {{"linux-x86_64-portable", {{"url", url}, {"signature", signature}}}}}}
            .dump();
    }

    // One portable copy in its own folder.
    struct Copy {
        // `state` is a sibling of `folder`, so the copy's folder holds only the executable and
        // whatever the update itself creates.
        fs::path folder, exe, state;
    };
    // Each name gets its own folder, so files left by one case cannot affect another.
    static Copy install_copy(const std::string& name) {
        Copy c;
        c.folder = dir->path() / name;
        c.exe = c.folder / "oru-writer";
        c.state = c.folder.parent_path() / (name + "-state");
        fs::create_directories(c.folder);
        dir->write(name + "/oru-writer", standin);
        // Mode 0755: the owner may do everything, and group and others may read and run the file.
        fs::permissions(c.exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        return c;
    }

    struct Run {
        int status = -1;
        // Lines that are not JSON become discarded values, because parse is called with exceptions
        // turned off.
        std::vector<nlohmann::json> lines;  // dialogs, then the outcome or the exit
        std::string err;
        // An empty run gives a null JSON value, so comparisons fail cleanly instead of reading
        // past the end.
        nlohmann::json last() const { return lines.empty() ? nlohmann::json() : lines.back(); }
        // Each dialog becomes "kind: text", for example "question: A new version…", which lets the
        // tests match a kind and the start of a text at once.
        std::vector<std::string> dialogs() const {
            std::vector<std::string> out;
            for (const auto& l : lines)
                if (l.contains("dialog")) out.push_back(l["dialog"].get<std::string>() + ": " + l["text"].get<std::string>());
            return out;
        }
    };
    // Runs one check in the copy, configured through the updater settings.
    static Run check(const Copy& c, const std::string& endpoint) {
        // Only `key` is trusted, a signed version is required, plain HTTP is not allowed, and the
        // test certificate serves as the CA; each copy gets its own stateDir.
        nlohmann::json settings{{"pubkey", key.pubkey_setting()},
                                {"endpoints", {endpoint}},
                                {"requireSignedVersion", true},
                                {"dangerousInsecureTransportProtocol", false},
                                {"windows", {{"installMode", "passive"}}},
                                {"caFile", (dir->path() / "cert.pem").string()},
                                {"stateDir", c.state.string()}};
        // The file is named after the copy's folder, for example "good-settings.json" beside
        // "good", and the outputs take ".out" and ".err" after it.
        fs::path file = c.folder.parent_path() / (c.folder.filename().string() + "-settings.json");
        std::ofstream(file) << settings.dump();
        fs::path out = file.string() + ".out", err = file.string() + ".err";
        Run r;
        test::SpawnOptions o;
        o.out = out;
        o.err = err;
        pid_t pid = test::spawn_process({c.exe.string(), "check", file.string()}, o);
        EXPECT_GT(pid, 0);
        // A copy still running after 30 s is stopped and gets status -1, as does one ended by a
        // signal.
        auto status = test::wait_for_exit(pid, 30s);
        if (!status) test::stop_process(pid);
        r.status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        std::istringstream lines(test::read_text(out));
        for (std::string line; std::getline(lines, line);) r.lines.push_back(nlohmann::json::parse(line, nullptr, false));
        r.err = test::read_text(err);
        return r;
    }
};

TEST_F(UpdateEndToEnd, AGoodSignatureReplacesThePortableCopyAndRestartsIt) {
    // The appended line changes the size and content, so the restarted process can prove the new
    // bytes run by reporting payload.size().
    std::string payload = standin + "\n# oru-writer 0.2.0\n";  // still the stand-in, with other bytes
    fs::path local = dir->write("payload-good", payload);
    serve("dl/good", payload);
    // The trusted comment names the same version as the manifest, 0.2.0, which the updater
    // requires.
    serve("good.json", manifest("0.2.0", base + "/dl/good", key.sign(local, "timestamp:1765000000\tfile:oru-writer\tversion:0.2.0")),
          "application/json");
    Copy c = install_copy("good");
    Run r = check(c, base + "/good.json");
    EXPECT_EQ(r.status, 0) << r.err;
    // Exactly two lines: the question, then the exit line, with no error dialog between them.
    ASSERT_EQ(r.lines.size(), 2u) << r.err;
    EXPECT_EQ(r.lines[0]["dialog"], "question");
    EXPECT_NE(r.lines[0]["text"].get<std::string>().find("available: 0.2.0 (you have 0.1.0).\n\nReplace this file"),
              std::string::npos);
    // An exit line instead of an outcome: the copy exits with 0 to make room for the new version.
    EXPECT_EQ(r.last(), nlohmann::json::parse(R"({"exit":0})"));
    EXPECT_TRUE(test::read_text(c.exe) == payload) << "the copy holds the new version";

    fs::path report = c.folder / "restarted.json";
    // The new version writes restarted.json once it runs; the loop waits for a non-empty file, for
    // up to 10 s.
    ASSERT_TRUE(test::wait_until([&] { return fs::exists(report) && fs::file_size(report) > 0; }, 10s))
        << "the new version did not start";
    auto restarted = nlohmann::json::parse(test::read_text(report));
    EXPECT_EQ(restarted["arguments"], 0) << "started without arguments";
    EXPECT_EQ(restarted["size"], payload.size()) << "the new bytes run";
    EXPECT_EQ(restarted["leftovers"], false);
    EXPECT_FALSE(fs::exists(c.exe.string() + ".new"));
    EXPECT_FALSE(fs::exists(c.exe.string() + ".old"));
    // Together with the next expectation this shows a last-check entry whose value is not 0, so
    // the successful check moved it.
    EXPECT_NE(test::read_text(c.state / "update-state.txt").find("last-check "), std::string::npos);
    EXPECT_EQ(test::read_text(c.state / "update-state.txt").find("last-check 0\n"), std::string::npos);
}

TEST_F(UpdateEndToEnd, EveryFailureEndsWithItsOutcomeAndLeavesTheRunningCopyIntact) {
    // Its connection count must end at zero: both plain-HTTP cases below have to be refused before
    // any socket is opened.
    PlainHttpServer plain;
    std::string payload = standin + "\n# oru-writer 0.2.0\n";
    fs::path local = dir->write("payload", payload);
    // One signature over the good payload, reused by every case whose fault lies elsewhere.
    std::string good_sig = key.sign(local, "timestamp:1765000000\tfile:oru-writer\tversion:0.2.0");
    std::string tampered = payload;
    // Flips one bit of the middle byte, for example index 500 of a 1000-byte payload, so the
    // payload no longer matches good_sig.
    tampered[tampered.size() / 2] ^= 0x20;
    serve("dl/payload", payload);
    serve("dl/tampered", tampered);
    // Announces the full length but sends only half, so the download ends short.
    serve("dl/truncated", payload.substr(0, payload.size() / 2), payload.size(), "application/octet-stream");
    // This manifest names an HTTPS download with a good signature, so only its own plain-HTTP
    // transport can fail the check.
    plain.body = manifest("0.2.0", base + "/dl/payload", good_sig);

    struct Case {
        const char* name;
        std::string manifest;     // published at /<name>.json; empty: the endpoint below
        std::string endpoint;
        std::string outcome;      // the outcome line
        std::string error_dialog; // how the last dialog begins; empty: no error dialog
        std::string detail;       // found in the error dialog, or in standard error
    };
    const std::string install_failed = "error: The update could not be installed:\n";
    // Signatures from the other key, changed bytes, a wrong version or none at all, a short
    // download, a plain-HTTP download and a missing file (dl/gone is never served) must each fail
    // the install; an older or equal version is only "current" and shows no dialog. An empty
    // detail always matches, because find("") returns 0.
    std::vector<Case> cases = {
        {"other-key", manifest("0.2.0", base + "/dl/payload", other_key.sign(local, "timestamp:1\tfile:oru-writer\tversion:0.2.0")),
         "", R"({"outcome":"installFailed"})", install_failed, "another key"},
        {"other-bytes", manifest("0.2.0", base + "/dl/tampered", good_sig), "", R"({"outcome":"installFailed"})",
         install_failed, "does not match"},
        {"other-version", manifest("0.2.0", base + "/dl/payload", key.sign(local, "timestamp:1\tfile:oru-writer\tversion:0.3.0")),
         "", R"({"outcome":"installFailed"})", install_failed, "the signature is for version 0.3.0, not 0.2.0"},
        {"no-version", manifest("0.2.0", base + "/dl/payload", key.sign(local, "timestamp:1\tfile:oru-writer")), "",
         R"({"outcome":"installFailed"})", install_failed, "names no version"},
        {"downgrade", manifest("0.0.9", base + "/dl/payload", key.sign(local, "timestamp:1\tfile:oru-writer\tversion:0.0.9")),
         "", R"({"outcome":"current","version":"0.1.0"})", "", ""},
        {"same-version", manifest("0.1.0", base + "/dl/payload", key.sign(local, "timestamp:1\tfile:oru-writer\tversion:0.1.0")),
         "", R"({"outcome":"current","version":"0.1.0"})", "", ""},
        {"plain-manifest", "", "http://127.0.0.1:" + std::to_string(plain.port()) + "/apps/writer/latest.json",
         R"({"outcome":"failed"})", "", "oru-native-shell: the update check failed: refusing a request that is not HTTPS"},
        {"plain-download", manifest("0.2.0", "http://127.0.0.1:" + std::to_string(plain.port()) + "/dl/payload", good_sig), "",
         R"({"outcome":"installFailed"})", install_failed, "not HTTPS"},
        {"truncated", manifest("0.2.0", base + "/dl/truncated", good_sig), "", R"({"outcome":"installFailed"})", install_failed,
         "request failed"},
        {"missing-download", manifest("0.2.0", base + "/dl/gone", good_sig), "", R"({"outcome":"installFailed"})",
         install_failed, ""},
    };
    for (const auto& t : cases) {
        // Tags every failure below with the case's name.
        SCOPED_TRACE(t.name);
        std::string endpoint = t.endpoint;
        // Only "plain-manifest" has no manifest: its plain-HTTP endpoint is used as written.
        if (!t.manifest.empty()) {
            serve(std::string(t.name) + ".json", t.manifest, "application/json");
            endpoint = base + "/" + t.name + ".json";
        }
        // A fresh copy for each case, so every one starts from the original bytes.
        Copy c = install_copy(t.name);
        Run r = check(c, endpoint);
        // The check exits with 0 even when the update fails; the outcome line carries the failure.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.last(), nlohmann::json::parse(t.outcome)) << r.err;
        auto dialogs = r.dialogs();
        if (!t.error_dialog.empty()) {
            // ASSERT here returns from the whole test, so a wrong dialog count stops the remaining
            // cases too.
            ASSERT_EQ(dialogs.size(), 2u) << r.err;
            EXPECT_TRUE(dialogs[0].starts_with("question: ")) << dialogs[0];
            EXPECT_TRUE(dialogs[1].starts_with(t.error_dialog)) << dialogs[1];
            EXPECT_NE(dialogs[1].find(t.detail), std::string::npos) << dialogs[1];
        } else {
            // The streamed message is built only on failure, when dialogs is not empty, so
            // dialogs[0] is then valid.
            EXPECT_TRUE(dialogs.empty()) << dialogs[0];
            if (!t.detail.empty()) {
                EXPECT_NE(r.err.find(t.detail), std::string::npos) << r.err;
            }
        }
        EXPECT_TRUE(test::read_text(c.exe) == standin) << "the running copy is intact";
        EXPECT_FALSE(fs::exists(c.exe.string() + ".new"));
        EXPECT_FALSE(fs::exists(c.exe.string() + ".old"));
        EXPECT_FALSE(fs::exists(c.folder / "restarted.json")) << "nothing was started";
    }
    // Checked after all cases, since the server counts across all of them.
    EXPECT_EQ(plain.connections.load(), 0) << "plain HTTP is refused before any connection";
}

// A folder in which the new version cannot be written. Where the test runs as root, permission
// bits do not stop writes: the folder is made immutable instead (chattr +i), and where that is not
// possible either, the ".new" name is taken by a folder, which fails the same write.
TEST_F(UpdateEndToEnd, AReadOnlyFolderShowsTheReplacementFailedDialogAndKeepsTheCopy) {
    std::string payload = standin + "\n# oru-writer 0.2.0\n";
    fs::path local = dir->write("payload-ro", payload);
    serve("dl/ro", payload);
    serve("ro.json", manifest("0.2.0", base + "/dl/ro", key.sign(local, "timestamp:1\tfile:oru-writer\tversion:0.2.0")),
          "application/json");
    Copy c = install_copy("read-only");
    // Creating a file shows whether writing actually works, which mode bits alone do not tell when
    // the test runs as root.
    auto writable = [&] {
        fs::path p = c.folder / "probe";
        bool ok = static_cast<bool>(std::ofstream(p));
        fs::remove(p);
        return ok;
    };
    // Mode 0555: readable and enterable but not writable by anyone.
    fs::permissions(c.folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    bool immutable = false, blocked = false;
    if (writable()) {
        // Immutable only if chattr succeeded and the probe now fails as well.
        immutable = run({"chattr", "+i", c.folder.string()}) == 0 && !writable();
        if (!immutable) {
            std::printf("note: running as root on a file system without immutable folders: the \".new\" name is taken "
                        "by a folder instead of a read-only folder\n");
            // A non-empty folder at the ".new" name makes writing that file fail even where the
            // folder itself stays writable.
            fs::create_directories(c.exe.string() + ".new/taken");
            blocked = true;
        }
    }
    // Its destructor runs even when an ASSERT leaves the test early, making the folder deletable
    // again for the temporary folder's cleanup; the error_code overload keeps the destructor from
    // throwing.
    struct Restore {
        fs::path folder;
        bool immutable;
        ~Restore() {
            if (immutable) run({"chattr", "-i", folder.string()});
            std::error_code ec;
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        }
    } restore{c.folder, immutable};

    Run r = check(c, base + "/ro.json");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.last(), nlohmann::json::parse(R"({"outcome":"installFailed"})")) << r.err;
    auto dialogs = r.dialogs();
    ASSERT_EQ(dialogs.size(), 2u) << r.err;
    // The message names the file that could not be written, "oru-writer.new".
    EXPECT_TRUE(dialogs[1].starts_with("error: The new version could not replace this file:\ncannot write oru-writer.new"))
        << dialogs[1];
    EXPECT_TRUE(dialogs[1].ends_with("It can still be downloaded from https://orucloud.com/writer/download.")) << dialogs[1];
    EXPECT_TRUE(test::read_text(c.exe) == standin) << "the running copy is intact";
    EXPECT_FALSE(fs::exists(c.exe.string() + ".old"));
    // When `blocked`, the ".new" folder is the test's own and is expected to remain.
    if (!blocked) {
        EXPECT_FALSE(fs::exists(c.exe.string() + ".new"));
    }
    EXPECT_FALSE(fs::exists(c.folder / "restarted.json"));
}

}  // namespace
}  // namespace oru::shell
