#pragma once

// Detached Ed25519 signatures of manifests (libsodium). A signed manifest is served with its
// signature beside it ("versions.csv.sig"): 128 hexadecimal digits, optionally followed by
// white space. Keys are hexadecimal too: a public key is 64 digits, a secret key 128 digits
// (libsodium's secret key) or 64 digits (the 32 bytes it is made from).

#include <string>
#include <string_view>

namespace Brivok {

class ManifestSignature {
public:
    static constexpr std::string_view kSuffix = ".sig";

    struct KeyPair {
        std::string publicKey;  // hexadecimal
        std::string secretKey;  // hexadecimal, 64-byte form
    };

    // True when `signature` is a valid signature of exactly `message` under `publicKey`. A
    // malformed key or signature answers false.
    static bool Verify(std::string_view message, std::string_view signature,
                       std::string_view publicKey);
    // The signature text of `message`. Throws engine::ArgumentException for a malformed key.
    static std::string Sign(std::string_view message, std::string_view secretKey);
    static KeyPair GenerateKeyPair();
    // The public key that belongs to a secret key (or the 32 bytes it is made from). Throws
    // engine::ArgumentException.
    static std::string PublicKeyOf(std::string_view secretKey);
};

}  // namespace Brivok
