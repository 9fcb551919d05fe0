#pragma once
// Minisign signatures: the public key and signature files (as the update settings and manifest
// carry them, Base64 of the whole file text), and verification with Ed25519, over the bytes
// themselves ("Ed") or their BLAKE2b-512 hash ("ED"), plus the signed trusted comment.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace oru::shell {

struct MinisignKey {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": the signature covers BLAKE2b-512 of the data
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature{};
};

// Both throw std::runtime_error with a reason for malformed input.
MinisignKey parse_minisign_key(std::string_view base64_file);
MinisignSignature parse_minisign_signature(std::string_view base64_file);

// Throws std::runtime_error when the signature does not hold, names another key, or its trusted
// comment was changed.
void verify_minisign(const MinisignKey& key, const MinisignSignature& sig, ByteView data);

// The value of the "version:" field among the trusted comment's tab-separated fields.
std::optional<std::string> signed_version(const MinisignSignature& sig);

// Base64 (standard alphabet, with padding): encode, and strict decode (nullopt on bad input).
std::string base64_encode(ByteView bytes);
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace oru::shell
