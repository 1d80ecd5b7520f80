#pragma once

// XXTEA (Corrected Block TEA, Wheeler and Needham) in its common byte-array form: the data is
// read as little-endian 32-bit words, the key is 16 bytes (a shorter key is padded with zero
// bytes, a longer one cut), and encryption appends the plaintext's length as one more word so
// that decryption can restore the exact byte count. String keys and texts are taken as UTF-8.
//
// Decryption yields nothing (nullopt) when the recorded length does not fit the block, which
// is what a wrong key or damaged data gives almost always. Empty input gives empty output.
// Thread-safe: no state.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Security {

using Bytes = std::vector<std::uint8_t>;

class XXTEA {
public:
    static Bytes Encrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key);
    static Bytes Encrypt(std::span<const std::uint8_t> data, std::string_view key);
    static Bytes Encrypt(std::string_view data, std::string_view key);
    static std::optional<Bytes> Decrypt(std::span<const std::uint8_t> data,
                                        std::span<const std::uint8_t> key);
    static std::optional<Bytes> Decrypt(std::span<const std::uint8_t> data, std::string_view key);

    static std::string EncryptToBase64String(std::string_view data, std::string_view key);
    static std::string EncryptToBase64String(std::span<const std::uint8_t> data,
                                             std::string_view key);
    // Nothing for text that is not Base64 as well as for a failed decryption.
    static std::optional<Bytes> DecryptBase64String(std::string_view data, std::string_view key);
    static std::optional<std::string> DecryptToString(std::span<const std::uint8_t> data,
                                                      std::string_view key);
    static std::optional<std::string> DecryptBase64StringToString(std::string_view data,
                                                                  std::string_view key);
};

}  // namespace Security
