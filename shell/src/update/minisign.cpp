/*
 * Decodes Base64-wrapped minisign key and signature files into fixed-size fields and checks a
 * download against them with libsodium. Each file is decoded once to its text and split into
 * lines, and its data lines are decoded again and cut at fixed offsets. verify_minisign then
 * compares key ids, checks the Ed25519 signature over the data or its BLAKE2b-512 digest, and
 * finally checks the global signature over signature and trusted comment.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace oru::shell {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::vector<std::string_view> text_lines(std::string_view s) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        auto lf = s.find('\n');
        std::string_view line = s.substr(0, lf);
        if (line.ends_with('\r')) line.remove_suffix(1);
        out.push_back(line);
        if (lf == std::string_view::npos) break;
        s.remove_prefix(lf + 1);
    }
    return out;
}

std::string decode_file(std::string_view base64_file, const char* what) {
    auto raw = base64_decode(trim(base64_file));
    if (!raw) throw std::runtime_error(std::string(what) + " is not Base64");
    return std::string(raw->begin(), raw->end());
}

}  // namespace

std::string base64_encode(ByteView bytes) {
    // ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes, so the string is sized
    // for it and shrunk by one afterwards: 3 bytes give 5, then 4.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

std::optional<Bytes> base64_decode(std::string_view text) {
    // Room for every 4 characters as 3 bytes plus slack; 4 characters of text get a 6-byte buffer,
    // and len gives the real size.
    Bytes out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    const char* end = nullptr;
    // No ignore set is passed, so even a space fails, which is why callers trim first; stopping
    // before the end of the text also counts as failure.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}

MinisignKey parse_minisign_key(std::string_view base64_file) {
    std::string text = decode_file(base64_file, "the public key");
    auto lines = text_lines(text);
    if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:"))
        throw std::runtime_error("the public key is not a minisign public key file");
    auto raw = base64_decode(trim(lines[1]));
    // 42 bytes: the algorithm "Ed", an 8-byte key id at offset 2, and the 32-byte Ed25519 public
    // key at offset 10.
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
        throw std::runtime_error("the public key is not an Ed25519 minisign key");
    MinisignKey key;
    std::memcpy(key.id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

MinisignSignature parse_minisign_signature(std::string_view base64_file) {
    std::string text = decode_file(base64_file, "the signature");
    auto lines = text_lines(text);
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with("trusted comment: "))
        throw std::runtime_error("the signature is not a minisign signature file");
    auto raw = base64_decode(trim(lines[1]));
    // 74 bytes: the algorithm "Ed" or "ED", the 8-byte key id at offset 2, and the 64-byte
    // signature at offset 10; the fourth line must decode to exactly 64 bytes.
    if (!raw || raw->size() != 74 || (*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D'))
        throw std::runtime_error("the signature uses an unknown algorithm");
    auto global = base64_decode(trim(lines[3]));
    if (!global || global->size() != 64) throw std::runtime_error("the signature's global signature is malformed");
    MinisignSignature sig;
    sig.prehashed = (*raw)[1] == 'D';
    std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
    std::memcpy(sig.signature.data(), raw->data() + 10, 64);
    // 17 is the length of "trusted comment: ", which the third line was checked to start with, so
    // only the text after it is kept.
    sig.trusted_comment = std::string(lines[2].substr(17));
    std::memcpy(sig.global_signature.data(), global->data(), 64);
    return sig;
}

void verify_minisign(const MinisignKey& key, const MinisignSignature& sig, ByteView data) {
    if (sodium_init() < 0) throw std::runtime_error("the signature cannot be checked: no crypto library");
    if (sig.key_id != key.id) throw std::runtime_error("the signature was made with another key");
    int bad;
    if (sig.prehashed) {
        // The digest takes the largest generic-hash size, 64 bytes, matching the BLAKE2b-512 that
        // the "ED" form signs; no hash key is passed.
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
        bad = crypto_sign_verify_detached(sig.signature.data(), digest, sizeof digest, key.key.data());
    } else {
        bad = crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(), key.key.data());
    }
    if (bad) throw std::runtime_error("the signature does not match the download");
    // The global signature covers the 64 signature bytes followed by the trusted comment, so
    // changing either after signing fails this check.
    Bytes signed_comment(sig.signature.begin(), sig.signature.end());
    signed_comment.insert(signed_comment.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (crypto_sign_verify_detached(sig.global_signature.data(), signed_comment.data(), signed_comment.size(),
                                    key.key.data()))
        throw std::runtime_error("the signature's trusted comment was altered");
}

std::optional<std::string> signed_version(const MinisignSignature& sig) {
    std::string_view rest = sig.trusted_comment;
    // Walks tab-separated fields, trimming each before the prefix test; "timestamp:1\tversion:
    // 1.2.0" gives "1.2.0", and the first matching field wins.
    for (;;) {
        auto tab = rest.find('\t');
        std::string_view field = trim(rest.substr(0, tab));
        if (field.starts_with("version:")) return std::string(trim(field.substr(8)));
        if (tab == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(tab + 1);
    }
}

}  // namespace oru::shell
