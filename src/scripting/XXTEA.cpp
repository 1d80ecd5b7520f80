/*
 * Encrypts and decrypts byte strings with XXTEA, optionally carried as Base64 text. Encryption
 * packs the bytes and their length into 32-bit words, mixes them in place and unpacks the result;
 * decryption runs the same steps backwards and lets ToBytes check the length word. The other
 * public methods convert arguments or results around the two versions that take both data and key
 * as spans. Failure travels up as nullopt, distinct from a valid empty result.
 */
#include "scripting/XXTEA.h"

#include <openssl/evp.h>

#include <array>

namespace Security {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;  // 2654435769

using Words = std::vector<std::uint32_t>;

// The bytes 01 02 03 04 05 become 0x04030201 and 0x00000005, followed by a word of 5 when
// appendLength is set. Unused high bytes of the last data word stay zero.
Words ToWords(std::span<const std::uint8_t> bytes, bool appendLength) {
    const std::size_t n = (bytes.size() + 3) / 4;
    Words words(appendLength ? n + 1 : n, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= static_cast<std::uint32_t>(bytes[i]) << ((i % 4) * 8);
    if (appendLength) words[n] = static_cast<std::uint32_t>(bytes.size());
    return words;
}

std::optional<Bytes> ToBytes(const Words& words, bool lengthRecorded) {
    std::size_t n = words.size() * 4;
    if (lengthRecorded) {
        // For five encrypted bytes there are two data words, so n drops from 12 to 8 and recorded
        // lengths 5 to 8 pass, while 4 or 9 is refused.
        const std::size_t m = words.back();
        n -= 4;
        // The recorded length must lie within the last three padding bytes of the data words.
        if (m + 3 < n || m > n) return std::nullopt;
        n = m;
    }
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> ((i % 4) * 8));
    return bytes;
}

std::array<std::uint32_t, 4> KeyWords(std::span<const std::uint8_t> key) {
    std::array<std::uint8_t, 16> fixed{};
    for (std::size_t i = 0; i < fixed.size() && i < key.size(); ++i)
        fixed[i] = key[i];
    std::array<std::uint32_t, 4> k{};
    for (std::size_t i = 0; i < 16; ++i)
        k[i / 4] |= static_cast<std::uint32_t>(fixed[i]) << ((i % 4) * 8);
    return k;
}

// The key word depends on position and round: p = 5 with e = 2 gives 1 ^ 2 = 3, so k[3]. The
// result wraps modulo 2^32, so DecryptWords can subtract exactly what was added.
std::uint32_t Mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p,
                 std::uint32_t e, const std::array<std::uint32_t, 4>& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void EncryptWords(Words& v, const std::array<std::uint32_t, 4>& k) {
    // v must hold at least one word, or the subtraction wraps. n is the index of the last word,
    // not the count.
    const std::size_t n = v.size() - 1;
    if (n < 1) return;
    std::uint32_t z = v[n], y = 0, sum = 0;
    // Short blocks get more rounds: two words take 6 + 52 / 2 = 32, while 53 or more take 6.
    for (std::size_t q = 6 + 52 / (n + 1); q > 0; --q) {
        sum += kDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p = 0;
        for (; p < n; ++p) {
            // y is the right neighbour, still unchanged in this round; z becomes this word's new
            // value and feeds the next step.
            y = v[p + 1];
            z = v[p] += Mx(sum, y, z, p, e, k);
        }
        // p equals n here. The last word's right neighbour wraps round to v[0], which this round
        // has already changed.
        y = v[0];
        z = v[n] += Mx(sum, y, z, p, e, k);
    }
}

void DecryptWords(Words& v, const std::array<std::uint32_t, 4>& k) {
    const std::size_t n = v.size() - 1;
    if (n < 1) return;
    const std::size_t rounds = 6 + 52 / (n + 1);
    std::uint32_t z = 0, y = v[0];
    // Starts at the sum that encryption ended with; the cast keeps the low 32 bits, as the
    // repeated addition did. For two words, 32 * kDelta gives 0xC6EF3720.
    std::uint32_t sum = static_cast<std::uint32_t>(rounds * kDelta);
    for (std::size_t q = rounds; q > 0; --q) {
        const std::uint32_t e = (sum >> 2) & 3;
        // Encryption changed v[n] last, so it is undone first, while y still holds the v[0] it was
        // mixed with.
        std::size_t p = n;
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mx(sum, y, z, p, e, k);
        }
        z = v[n];
        y = v[0] -= Mx(sum, y, z, p, e, k);
        sum -= kDelta;
    }
}

// The span views the text without copying, so it must not outlive it.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string ToBase64(const Bytes& bytes) {
    // Four characters per started group of three bytes, plus one for the terminating zero that
    // EVP_EncodeBlock writes: 5 bytes need 4 * 2 + 1 = 9. The resize below drops that extra one.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::optional<Bytes> FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Padding is one or two '=' closing the last group, after at least two symbols of it:
    // "====" or "A===" stand for no bytes at all and are not Base64.
    const std::size_t symbols = text.find_last_not_of('=') + 1;  // 0 when all are '='
    if (text.size() - symbols > 2 || text.substr(0, symbols).find('=') != std::string_view::npos)
        return std::nullopt;
    Bytes out(text.size() / 4 * 3);
    const int written =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock keeps the zero bytes that the padding stands for; drop them.
    std::size_t size = static_cast<std::size_t>(written);
    // "QUI=" decodes to three bytes with one '=', so two remain: "AB".
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i)
        --size;
    out.resize(size);
    return out;
}

}  // namespace

Bytes XXTEA::Encrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key) {
    // Without this, empty data would become a lone length word, four bytes that Decrypt refuses.
    if (data.empty()) return {};
    Words v = ToWords(data, true);
    EncryptWords(v, KeyWords(key));
    // Dereferencing is sound because ToBytes can fail only when it reads a recorded length.
    return *ToBytes(v, false);
}

Bytes XXTEA::Encrypt(std::span<const std::uint8_t> data, std::string_view key) {
    return Encrypt(data, AsBytes(key));
}

Bytes XXTEA::Encrypt(std::string_view data, std::string_view key) {
    return Encrypt(AsBytes(data), AsBytes(key));
}

std::optional<Bytes> XXTEA::Decrypt(std::span<const std::uint8_t> data,
                                    std::span<const std::uint8_t> key) {
    if (data.empty()) return Bytes{};
    // Encrypted data is whole words, at least two of them (one of data, one of length).
    if (data.size() % 4 != 0 || data.size() < 8) return std::nullopt;
    Words v = ToWords(data, false);
    DecryptWords(v, KeyWords(key));
    return ToBytes(v, true);
}

std::optional<Bytes> XXTEA::Decrypt(std::span<const std::uint8_t> data, std::string_view key) {
    return Decrypt(data, AsBytes(key));
}

std::string XXTEA::EncryptToBase64String(std::string_view data, std::string_view key) {
    return ToBase64(Encrypt(data, key));
}

std::string XXTEA::EncryptToBase64String(std::span<const std::uint8_t> data, std::string_view key) {
    return ToBase64(Encrypt(data, key));
}

std::optional<Bytes> XXTEA::DecryptBase64String(std::string_view data, std::string_view key) {
    std::optional<Bytes> raw = FromBase64(data);
    if (!raw) return std::nullopt;
    return Decrypt(*raw, key);
}

std::optional<std::string> XXTEA::DecryptToString(std::span<const std::uint8_t> data,
                                                  std::string_view key) {
    std::optional<Bytes> plain = Decrypt(data, key);
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

std::optional<std::string> XXTEA::DecryptBase64StringToString(std::string_view data,
                                                              std::string_view key) {
    std::optional<Bytes> plain = DecryptBase64String(data, key);
    // An empty plaintext passes this test and comes back as an empty string, not as nullopt.
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

}  // namespace Security
