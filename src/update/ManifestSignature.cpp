/*
 * Turns the hexadecimal text of keys and signatures into the raw bytes libsodium works on, runs
 * Ed25519 over a message, and turns the results back into hexadecimal. Each public function calls
 * EnsureSodium first, since libsodium must be initialised before its other calls. Input text then
 * passes through FromHex, directly or by way of SecretKey, which accepts both forms of a secret
 * key. Malformed input makes Verify answer false, while the functions that take a secret key
 * throw.
 */
#include "update/ManifestSignature.h"

#include <sodium.h>

#include <optional>
#include <vector>

#include "engine/core/Exceptions.h"

namespace Brivok {

namespace {

// sodium_init answers 0 the first time and 1 when the library was already initialised, so both
// count as ready. The static keeps the outcome: after a failure each later call throws again
// without another attempt.
void EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw engine::InvalidOperationException("libsodium could not be initialised");
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos)
        text.remove_suffix(1);
    while (!text.empty() &&
           std::string_view(" \t\r\n").find(text.front()) != std::string_view::npos)
        text.remove_prefix(1);
    return text;
}

// Decodes exactly `bytes` bytes or nothing: for 32 bytes the trimmed text must have 64 digits.
// With no ignore list and no end pointer, sodium_hex2bin fails on the first character that is not
// a digit, so white space inside the text is refused too.
std::optional<std::vector<unsigned char>> FromHex(std::string_view hex, std::size_t bytes) {
    hex = Trim(hex);
    if (hex.size() != bytes * 2) return std::nullopt;
    std::vector<unsigned char> out(bytes);
    std::size_t length = 0;
    if (sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &length, nullptr) !=
            0 ||
        length != bytes) {
        return std::nullopt;
    }
    return out;
}

std::string ToHex(const unsigned char* data, std::size_t size) {
    // sodium_bin2hex also writes a terminating zero, so 64 bytes need 129 characters; pop_back
    // then drops the zero and leaves 128.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

std::vector<unsigned char> SecretKey(std::string_view text) {
    // The length alone decides the form: 128 digits are used as they are, 64 digits are expanded
    // into the 64-byte key below.
    if (auto full = FromHex(text, crypto_sign_SECRETKEYBYTES)) return *full;
    if (auto base = FromHex(text, crypto_sign_SEEDBYTES)) {
        std::vector<unsigned char> pk(crypto_sign_PUBLICKEYBYTES), sk(crypto_sign_SECRETKEYBYTES);
        crypto_sign_seed_keypair(pk.data(), sk.data(), base->data());
        sodium_memzero(base->data(), base->size());
        return sk;
    }
    throw engine::ArgumentException(
        "an Ed25519 secret key is 128 (or 64 for the 32 bytes it is made from) hexadecimal digits");
}

}  // namespace

bool ManifestSignature::Verify(std::string_view message, std::string_view signature,
                               std::string_view publicKey) {
    EnsureSodium();
    const auto key = FromHex(publicKey, crypto_sign_PUBLICKEYBYTES);
    const auto sig = FromHex(signature, crypto_sign_BYTES);
    if (!key || !sig) return false;
    return crypto_sign_verify_detached(sig->data(),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key->data()) == 0;
}

std::string ManifestSignature::Sign(std::string_view message, std::string_view secretKey) {
    EnsureSodium();
    std::vector<unsigned char> sk = SecretKey(secretKey);
    unsigned char sig[crypto_sign_BYTES];
    // The length pointer may be null because a detached Ed25519 signature has a fixed size of 64
    // bytes.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), sk.data());
    sodium_memzero(sk.data(), sk.size());
    return ToHex(sig, sizeof sig);
}

ManifestSignature::KeyPair ManifestSignature::GenerateKeyPair() {
    EnsureSodium();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    KeyPair pair{ToHex(pk, sizeof pk), ToHex(sk, sizeof sk)};
    sodium_memzero(sk, sizeof sk);
    return pair;
}

std::string ManifestSignature::PublicKeyOf(std::string_view secretKey) {
    EnsureSodium();
    std::vector<unsigned char> sk = SecretKey(secretKey);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    // libsodium's 64-byte secret key carries the public key in its second half, so this reads it
    // out and computes nothing.
    crypto_sign_ed25519_sk_to_pk(pk, sk.data());
    sodium_memzero(sk.data(), sk.size());
    return ToHex(pk, sizeof pk);
}

}  // namespace Brivok
