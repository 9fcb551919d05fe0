/*
 * Makes a fresh Ed25519 key with libsodium and writes its public key and signatures in minisign
 * file form, each returned as Base64 of the whole file text. Both outputs share one random 8-byte
 * key id, so signatures match the public key from the same Signer.
 */
#pragma once
// A throw-away minisign key made by the test: the public-key file and signature files in the
// form the update settings and manifests carry (Base64 of the whole file text).
#include <sodium.h>

#include <string>

#include "update/minisign.h"

namespace oru::shell::test {

class Signer {
public:
    Signer() {
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(pk_, sk_);
        // The 8-byte key id goes into both the public key and every signature blob.
        randombytes_buf(id_, sizeof id_);
    }
    std::string pubkey() const {
        // The public-key blob is "Ed", then the 8-byte id, then the 32-byte key: 42 bytes in all.
        Bytes raw{'E', 'd'};
        raw.insert(raw.end(), id_, id_ + 8);
        raw.insert(raw.end(), pk_, pk_ + 32);
        std::string file = "untrusted comment: minisign public key\n" + base64_encode(raw) + "\n";
        return base64_encode(as_bytes(file));
    }
    // With prehash, a 64-byte BLAKE2b digest of the data is signed and the blob is tagged "ED".
    // Without it, the raw data is signed and the tag is "Ed".
    std::string sign(ByteView data, const std::string& trusted_comment, bool prehash = true) const {
        unsigned char sig[64];
        if (prehash) {
            unsigned char digest[64];
            crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
            crypto_sign_detached(sig, nullptr, digest, sizeof digest, sk_);
        } else {
            crypto_sign_detached(sig, nullptr, data.data(), data.size(), sk_);
        }
        Bytes raw{'E', static_cast<std::uint8_t>(prehash ? 'D' : 'd')};
        raw.insert(raw.end(), id_, id_ + 8);
        raw.insert(raw.end(), sig, sig + 64);
        // The second signature covers the first signature followed by the trusted comment, which
        // ties the comment to that signature.
        Bytes global(sig, sig + 64);
        global.insert(global.end(), trusted_comment.begin(), trusted_comment.end());
        unsigned char gsig[64];
        crypto_sign_detached(gsig, nullptr, global.data(), global.size(), sk_);
        // Four lines: untrusted comment, signature blob, trusted comment, and the signature over
        // the comment.
        std::string file = "untrusted comment: signature from minisign secret key\n" + base64_encode(raw) +
                           "\ntrusted comment: " + trusted_comment + "\n" + base64_encode(ByteView(gsig, 64)) + "\n";
        return base64_encode(as_bytes(file));
    }

private:
    unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk_[crypto_sign_SECRETKEYBYTES];
    unsigned char id_[8];
};

}  // namespace oru::shell::test
