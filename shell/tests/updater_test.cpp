/*
 * Tests the update chain piece by piece: how semantic versions are ordered, minisign verification
 * and the version carried in its trusted comment, the built-in settings, manifest parsing, and
 * Updater itself against an in-memory server. The fixture signs one fixed payload with a test key
 * and publishes a manifest and download for it. Each test builds fresh Updater objects, all with
 * current version 0.1.0 and target linux-x86_64-portable, and all sharing one FakeServer, whose
 * log lets a test check what was fetched.
 */
#include "update/updater.h"

#include <gtest/gtest.h>

#include "tests/signer.h"
#include "update/minisign.h"
#include "update/semver.h"

namespace oru::shell {
namespace {

TEST(SemVer, PrecedenceAndLeadingV) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"0.2.0", "0.1.0", 1},        {"v0.1.0", "0.1.0", 0},        {"0.1.0+build.5", "0.1.0", 0},
        {"1.0.0-alpha", "1.0.0", -1}, {"1.0.0-alpha.1", "1.0.0-alpha", 1}, {"1.0.0-alpha.beta", "1.0.0-alpha.1", 1},
        {"1.0.0-beta.11", "1.0.0-beta.2", 1}, {"1.0.0-rc.1", "1.0.0-beta.11", 1}, {"10.0.0", "9.99.99", 1},
    };
    // Each pair is compared both ways, so the order must be antisymmetric. The cases pin the
    // rules: a leading v and "+build" metadata are ignored, a pre-release sorts below its release,
    // numeric identifiers compare as numbers (beta.11 > beta.2), and a numeric identifier sorts
    // below an alphanumeric one (alpha.1 < alpha.beta).
    for (const auto& c : cases) {
        auto a = parse_semver(c.a), b = parse_semver(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_EQ(compare_semver(*a, *b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compare_semver(*b, *a), -c.order) << c.b << " vs " << c.a;
    }
    // Refused: anything but three core parts, leading zeros in the core or in a numeric
    // pre-release part, an empty pre-release or build part, a doubled v, and non-digits.
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.x", "vv1.2.3", "1.2.3+"})
        EXPECT_FALSE(parse_semver(bad)) << bad;
}

TEST(Minisign, VerifiesBothAlgorithmsAndTheTrustedComment) {
    test::Signer signer, other;
    MinisignKey key = parse_minisign_key(signer.pubkey());
    Bytes data = to_bytes("the new executable");
    // Both the prehashed and the plain signature forms must verify.
    for (bool prehash : {true, false}) {
        auto sig = parse_minisign_signature(signer.sign(data, "timestamp:1\tfile:x\tversion:0.2.0", prehash));
        EXPECT_EQ(sig.prehashed, prehash);
        EXPECT_NO_THROW(verify_minisign(key, sig, data));
        EXPECT_EQ(signed_version(sig), "0.2.0");
        Bytes tampered = data;
        tampered[0] ^= 1;
        EXPECT_THROW(verify_minisign(key, sig, tampered), std::runtime_error);
        // Changing only the trusted comment breaks verification, so the version taken from it is
        // covered by the signature.
        auto altered = sig;
        altered.trusted_comment = "timestamp:1\tfile:x\tversion:9.9.9";
        EXPECT_THROW(verify_minisign(key, altered, data), std::runtime_error);
        EXPECT_THROW(verify_minisign(parse_minisign_key(other.pubkey()), sig, data), std::runtime_error);
    }
    // Without a "version:" field in the trusted comment there is no signed version.
    EXPECT_FALSE(signed_version(parse_minisign_signature(signer.sign(data, "timestamp:1\tfile:x"))));
    for (const char* bad : {"", "not base64!", "dW50cnVzdGVk"}) {
        EXPECT_THROW(parse_minisign_key(bad), std::runtime_error) << bad;
        EXPECT_THROW(parse_minisign_signature(bad), std::runtime_error) << bad;
    }
}

TEST(Minisign, TheBuiltInKeyHasTheRightForm) {
    UpdaterSettings s = default_updater_settings();
    // Only the length and parse of the built-in key are checked here, never its content.
    EXPECT_EQ(s.pubkey.size(), 152u);
    EXPECT_NO_THROW(parse_minisign_key(s.pubkey));
    ASSERT_EQ(s.endpoints.size(), 1u);
    EXPECT_TRUE(s.endpoints[0].starts_with("https://"));
    EXPECT_TRUE(s.endpoints[0].ends_with("/apps/writer/latest.json"));
    EXPECT_TRUE(s.require_signed_version);
    EXPECT_FALSE(s.dangerous_insecure_transport);
}

// The entry under "platforms" for the target supplies url and signature. A manifest without
// "platforms" takes them from the top level, and "name" stands in for "version". The bad list
// shows what fails: not an object, no version or a non-semver one, no entry for the target, a
// missing url or signature, or a pub_date that is not RFC 3339.
TEST(Manifest, ReadsPlatformEntriesOrDirectFields) {
    auto u = parse_manifest(R"({"version":"v0.2.0","notes":"n","pub_date":"2026-01-02T03:04:05.5+01:00",
        "platforms":{"linux-x86_64-portable":{"url":"https://x/a","signature":"S"}}})", "linux-x86_64-portable");
    EXPECT_EQ(u.version, "v0.2.0");
    EXPECT_EQ(u.url, "https://x/a");
    EXPECT_EQ(u.signature, "S");
    u = parse_manifest(R"({"name":"0.3.0","url":"https://x/b","signature":"T"})", "any");
    EXPECT_EQ(u.version, "0.3.0");
    EXPECT_EQ(u.url, "https://x/b");
    const char* bad[] = {
        "not json",
        "[]",
        R"({"url":"u","signature":"s"})",
        R"({"version":"two","url":"u","signature":"s"})",
        R"({"version":"0.2.0","platforms":{"other":{"url":"u","signature":"s"}}})",
        R"({"version":"0.2.0","signature":"s"})",
        R"({"version":"0.2.0","url":"u"})",
        R"({"version":"0.2.0","url":"u","signature":"s","pub_date":"yesterday"})",
        R"({"version":"0.2.0","url":"u","signature":"s","pub_date":"2026-13-01T00:00:00Z"})",
    };
    for (const char* m : bad) EXPECT_THROW(parse_manifest(m, "linux-x86_64-portable"), std::runtime_error) << m;
}

// An HTTP stand-in: the manifest and the download by address.
struct FakeServer {
    // Looked up by exact URL; any other URL throws, as a failed connection would.
    std::map<std::string, HttpResult> routes;
    std::vector<std::string> requests;
    HttpGet get() {
        return [this](const std::string& url, const std::vector<std::string>& headers, std::size_t) {
            // The log keeps only the first header, enough to check the Accept header of the
            // download.
            requests.push_back(url + (headers.empty() ? "" : " " + headers[0]));
            auto it = routes.find(url);
            if (it == routes.end()) throw std::runtime_error("could not connect");
            return it->second;
        };
    }
};

struct UpdaterFixture : ::testing::Test {
    test::Signer signer;
    FakeServer server;
    Bytes payload = to_bytes("NEW EXECUTABLE");
    UpdaterSettings settings() {
        UpdaterSettings s;
        s.pubkey = signer.pubkey();
        s.endpoints = {"https://updates.test/apps/writer/latest.json"};
        return s;
    }
    // The version in the manifest and the version in the trusted comment are set apart, so a test
    // can make them disagree.
    void publish(const std::string& version, const std::string& signed_for) {
        std::string sig = signer.sign(payload, "timestamp:1\tfile:oru-writer\tversion:" + signed_for);
        std::string m = R"({"version":")" + version + R"(","pub_date":"2026-01-01T00:00:00Z","platforms":{"linux-x86_64-portable":{"url":"https://updates.test/dl","signature":")" + sig + R"("}}})";
        server.routes["https://updates.test/apps/writer/latest.json"] = {200, to_bytes(m)};
        server.routes["https://updates.test/dl"] = {200, payload};
    }
    // A new Updater on each call, so no test relies on state kept between check and download.
    Updater updater() { return Updater(settings(), "0.1.0", "linux-x86_64-portable", server.get()); }
};

TEST_F(UpdaterFixture, OnlyANewerVersionIsAnUpdateAndItsBytesAreVerified) {
    publish("0.1.0", "0.1.0");
    // An equal version is no update, and an older one is refused as well.
    EXPECT_FALSE(updater().check());
    publish("0.0.9", "0.0.9");
    EXPECT_FALSE(updater().check()) << "no downgrades";
    publish("v0.2.0", "0.2.0");
    auto u = updater().check();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->version, "v0.2.0");
    EXPECT_EQ(u->current_version, "0.1.0");
    EXPECT_EQ(updater().download_and_verify(*u), payload);
    // The download, unlike the manifest fetch, asks for raw bytes with this Accept header.
    EXPECT_EQ(server.requests.back(), "https://updates.test/dl Accept: application/octet-stream");
}

TEST_F(UpdaterFixture, DownloadFailuresAndSignatureProblemsFailTheInstall) {
    // Check accepts this manifest; the disagreement between 0.2.0 and 0.2.1 is caught only when
    // the download is verified.
    publish("0.2.0", "0.2.1");
    auto u = updater().check();
    ASSERT_TRUE(u);
    try {
        updater().download_and_verify(*u);
        ADD_FAILURE() << "a signature for another version was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the signature is for version 0.2.1, not 0.2.0");
    }
    publish("0.2.0", "0.2.0");
    server.routes["https://updates.test/dl"] = {404, {}};
    try {
        updater().download_and_verify(*updater().check());
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Download request failed with status: 404");
    }
    server.routes["https://updates.test/dl"] = {200, to_bytes("NEW EXECUTABLE, tampered")};
    // The signature no longer matches the changed bytes, so verification throws.
    EXPECT_THROW(updater().download_and_verify(*updater().check()), std::runtime_error);
    server.routes.clear();
    // With no routes the manifest fetch itself throws, instead of reporting that there is no
    // update.
    EXPECT_THROW(updater().check(), std::runtime_error);
}

TEST(Rfc3339, Forms) {
    // A full date, time and zone are required, the zone being Z or ±hh:mm. A lowercase t or z and
    // fractional seconds are accepted, while a zone without its colon and month 00 are refused.
    for (const char* ok : {"2026-01-02T03:04:05Z", "2026-01-02t03:04:05.123z", "2026-01-02T03:04:05-05:30"})
        EXPECT_TRUE(is_rfc3339(ok)) << ok;
    for (const char* bad : {"2026-01-02", "2026-01-02T03:04:05", "2026-01-02T03:04:05+0100", "2026-00-02T03:04:05Z", "x"})
        EXPECT_FALSE(is_rfc3339(bad)) << bad;
}

}  // namespace
}  // namespace oru::shell
