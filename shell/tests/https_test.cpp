// The updater against a real HTTPS server on 127.0.0.1 (openssl s_server) with a throw-away
// certificate and a throw-away signing key, both made here.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/signer.h"
#include "tests/support.h"
#include "update/updater.h"

// Declared here so that spawn can hand this process's environment to each child through
// posix_spawnp.
extern char** environ;

namespace oru::shell {
namespace {
namespace fs = std::filesystem;

int free_port() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

bool accepts(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// The arguments are copied because posix_spawnp takes mutable char pointers, and its argv must end
// in nullptr. The program is looked up on PATH and inherits environ. Returns -1 when the spawn
// fails.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Returns the raw waitpid status, so 0 means the program exited with code 0, and -1 means it could
// not be started.
int run(const std::vector<std::string>& args) {
    pid_t pid = spawn(args);
    int status = -1;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return status;
}

// Each test gets its own temporary folder, signing key, certificate and server on a fresh port,
// and the server is stopped in TearDown.
struct HttpsServer : ::testing::Test {
    test::TempDir dir;
    test::Signer signer;
    pid_t server = -1;
    int port = 0;
    std::string base;

    void SetUp() override {
        fs::path www = dir.path() / "www";
        fs::create_directories(www);
        // `command -v` exits non-zero when openssl is not on PATH, so the test is skipped rather
        // than failed.
        if (run({"sh", "-c", "command -v openssl >/dev/null"}) != 0) GTEST_SKIP() << "no openssl (test dependency)";
        ASSERT_EQ(run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", (dir.path() / "key.pem").string(), "-out", (dir.path() / "cert.pem").string(), "-days",
                       "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}),
                  0)
            << "openssl cannot make a throw-away certificate";
        port = free_port();
        // s_server -WWW serves the files of its working folder.
        server = spawn({"sh", "-c", "cd '" + www.string() + "' && exec openssl s_server -quiet -WWW -accept 127.0.0.1:" +
                                        std::to_string(port) + " -cert ../cert.pem -key ../key.pem"});
        // This only shows the spawn worked; whether openssl came up is shown by the wait below.
        ASSERT_GT(server, 0);
        // Polls every 20 ms for up to 10 seconds, because s_server takes a moment to start
        // listening after the spawn.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!accepts(port)) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "the test server did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        base = "https://127.0.0.1:" + std::to_string(port);
    }
    // The shell command used exec, so the pid belongs to openssl itself and SIGTERM reaches the
    // server; waitpid reaps it.
    void TearDown() override {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
    }
    // Trusts only the throw-away certificate, expects signatures from this fixture's signer, and
    // checks a single manifest address.
    UpdaterSettings settings() {
        UpdaterSettings s;
        s.pubkey = signer.pubkey();
        s.endpoints = {base + "/apps/writer/latest.json"};
        s.ca_file = (dir.path() / "cert.pem").string();
        return s;
    }
};

TEST_F(HttpsServer, ChecksDownloadsAndVerifiesOverHttps) {
    // A 300000-byte payload with a byte pattern that includes NUL bytes: for i = 2, 2 * 131 = 262,
    // which wraps to 6.
    std::string payload(300000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 131);
    dir.write("www/dl/oru-writer-0.2.0", payload);
    // The signature covers the payload and carries the trusted comment.
    std::string sig = signer.sign(as_bytes(payload), "timestamp:1\tfile:oru-writer\tversion:0.2.0");
    // The manifest's url points back to the same local server, and its platform key is the one
    // given to the Updater below.
    dir.write("www/apps/writer/latest.json", R"({"version":"0.2.0","pub_date":"2026-01-01T00:00:00Z","platforms":{"linux-x86_64-portable":{"url":")" +
                                                 base + R"(/dl/oru-writer-0.2.0","signature":")" + sig + R"("}}})");
    UpdaterSettings s = settings();
    // The running version 0.1.0 is older than the manifest's 0.2.0, so check must return an
    // update.
    Updater updater(s, "0.1.0", "linux-x86_64-portable", curl_http_get(s));
    auto update = updater.check();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.2.0");
    Bytes got = updater.download_and_verify(*update);
    EXPECT_EQ(std::string(got.begin(), got.end()), payload);

    // A signature made for other bytes fails, over the same transport.
    dir.write("www/dl/oru-writer-0.2.0", payload + "x");
    // The manifest still holds the signature for the old payload, and the extra byte changes the
    // signed data, so verification throws.
    EXPECT_THROW(updater.download_and_verify(*update), std::runtime_error);
}

TEST_F(HttpsServer, AnUntrustedCertificateAndPlainHttpAreRefused) {
    dir.write("www/apps/writer/latest.json", R"({"version":"0.2.0","url":"x","signature":"y"})");
    UpdaterSettings s = settings();
    s.ca_file.clear();  // only the system's authorities: the throw-away certificate is unknown
    try {
        // The limit here is 1 << 20 = 1048576 bytes, far above the small manifest, so a failure
        // can only come from the certificate.
        curl_http_get(s)(base + "/apps/writer/latest.json", {}, 1 << 20);
        ADD_FAILURE() << "an unknown certificate was accepted";
    } catch (const std::runtime_error& e) {
        // The error text must contain "request failed"; the full message is printed when it does
        // not.
        EXPECT_NE(std::string(e.what()).find("request failed"), std::string::npos) << e.what();
    }
    // A plain-http request to the TLS port cannot get a valid HTTP answer, so it must throw.
    EXPECT_THROW(curl_http_get(settings())("http://127.0.0.1:" + std::to_string(port) + "/apps/writer/latest.json", {}, 1 << 20),
                 std::runtime_error);
    // A response above the limit stops the transfer.
    dir.write("www/big.bin", std::string(5000, 'b'));
    // The 5000-byte file is more than the 1000-byte limit.
    EXPECT_THROW(curl_http_get(settings())(base + "/big.bin", {}, 1000), std::runtime_error);
}

}  // namespace
}  // namespace oru::shell
