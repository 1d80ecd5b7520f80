#pragma once

// Small asset files made on the fly for the asset and bundle tests: PNG images, WAV and Ogg
// Vorbis headers, bundle archives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/BundleArchive.h"
#include "engine/platform/FileSystem.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace asset_files {

// stb's write callback: appends the encoded bytes to the std::string behind `context`.
inline void AppendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// A width × height RGBA image whose pixel (x, y) (y = 0 at the top) is (x, y, 7, 255).
inline std::string Png(int width, int height) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.insert(pixels.end(),
                          {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7, 255});
        }
    }
    std::string png;
    stbi_write_png_to_func(&AppendTo, &png, width, height, 4, pixels.data(), width * 4);
    return png;
}

// The same image as a JPEG (lossy: only its size is exact).
inline std::string Jpeg(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3), 128);
    std::string jpeg;
    stbi_write_jpg_to_func(&AppendTo, &jpeg, width, height, 3, pixels.data(), 90);
    return jpeg;
}

inline void PutLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A PCM WAV header and data chunk for `samples` frames.
inline std::string Wav(int channels, int rate, int bits, int samples) {
    const int block = channels * bits / 8;
    const std::uint32_t data = static_cast<std::uint32_t>(samples * block);
    std::string wav = "RIFF";
    PutLe(wav, 4 + 8 + 16 + 8 + data, 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);
    PutLe(wav, static_cast<std::uint64_t>(channels), 2);
    PutLe(wav, static_cast<std::uint64_t>(rate), 4);
    PutLe(wav, static_cast<std::uint64_t>(rate * block), 4);
    PutLe(wav, static_cast<std::uint64_t>(block), 2);
    PutLe(wav, static_cast<std::uint64_t>(bits), 2);
    wav += "LIST";  // a chunk between the format and the data, as editors write them
    PutLe(wav, 3, 4);
    wav += std::string("abc\0", 4);  // odd size, padded
    wav += "data";
    PutLe(wav, data, 4);
    wav += std::string(data, '\x80');
    return wav;
}

// ---- Ogg Vorbis: the three headers of a minimal stream and a last page for its length ----

class BitWriter {
public:
    void Put(std::uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (used_ == 0) bytes_ += '\0';
            if ((value >> i) & 1u) bytes_.back() = static_cast<char>(bytes_.back() | (1 << used_));
            used_ = (used_ + 1) % 8;
        }
    }
    std::string bytes() const { return bytes_; }

private:
    std::string bytes_;
    int used_ = 0;
};

inline std::uint32_t OggCrc(const std::string& page) {
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

inline std::string OggPage(const std::vector<std::string>& packets, int flags,
                           std::uint64_t granule, std::uint32_t sequence) {
    std::string lacing;
    std::string body;
    for (const std::string& packet : packets) {
        std::size_t left = packet.size();
        while (left >= 255) {
            lacing += '\xff';
            left -= 255;
        }
        lacing += static_cast<char>(left);
        body += packet;
    }
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(flags);
    PutLe(page, granule, 8);
    PutLe(page, 0x1234, 4);
    PutLe(page, sequence, 4);
    PutLe(page, 0, 4);
    page += static_cast<char>(lacing.size());
    page += lacing + body;
    const std::uint32_t crc = OggCrc(page);
    for (int i = 0; i < 4; ++i)
        page[22 + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xff);
    return page;
}

inline std::string Ogg(int channels, int rate, std::uint64_t samples) {
    std::string id = "\x01vorbis";
    PutLe(id, 0, 4);
    id += static_cast<char>(channels);
    PutLe(id, static_cast<std::uint64_t>(rate), 4);
    PutLe(id, 0, 4);
    PutLe(id, 0, 4);
    PutLe(id, 0, 4);
    id += static_cast<char>(0xb8);  // block sizes 256 and 2048
    id += '\x01';

    std::string comment = "\x03vorbis";
    PutLe(comment, 4, 4);
    comment += "test";
    PutLe(comment, 0, 4);
    comment += '\x01';

    BitWriter bits;
    bits.Put(0, 8);  // one codebook
    bits.Put(0x564342, 24);
    bits.Put(1, 16);  // dimensions
    bits.Put(2, 24);  // entries
    bits.Put(0, 1);   // not ordered
    bits.Put(0, 1);   // not sparse
    bits.Put(0, 5);   // both codewords one bit long
    bits.Put(0, 5);
    bits.Put(0, 4);  // no lookup
    bits.Put(0, 6);  // one time-domain placeholder
    bits.Put(0, 16);
    bits.Put(0, 6);   // one floor
    bits.Put(1, 16);  // of type 1
    bits.Put(0, 5);   // without partitions
    bits.Put(0, 2);
    bits.Put(0, 4);
    bits.Put(0, 6);  // one residue of type 0 over nothing
    bits.Put(0, 16);
    bits.Put(0, 24);
    bits.Put(0, 24);
    bits.Put(0, 24);
    bits.Put(0, 6);
    bits.Put(0, 8);
    bits.Put(0, 3);
    bits.Put(0, 1);
    bits.Put(0, 6);  // one mapping
    bits.Put(0, 16);
    bits.Put(0, 1);
    bits.Put(0, 1);
    bits.Put(0, 2);
    bits.Put(0, 8);
    bits.Put(0, 8);
    bits.Put(0, 8);
    bits.Put(0, 6);  // one mode
    bits.Put(0, 1);
    bits.Put(0, 16);
    bits.Put(0, 16);
    bits.Put(0, 8);
    bits.Put(1, 1);  // framing
    const std::string setup = "\x05vorbis" + bits.bytes();

    return OggPage({id}, 0x02, 0, 0) + OggPage({comment, setup}, 0, 0, 1) +
           OggPage({std::string(1, '\0')}, 0x04, samples, 2);
}

// ---- bundles ------------------------------------------------------------------------------

struct FileAsset {
    std::string name;
    engine::AssetKind kind;
    std::string bytes;
};

// Writes a bundle with those assets (each in an entry of its own name) to `path`.
inline void WriteBundle(const std::filesystem::path& path, const std::string& name,
                        const std::vector<FileAsset>& assets,
                        const std::vector<std::string>& dependencies = {},
                        const std::vector<engine::BundleAssetInfo>& sprites = {}) {
    engine::BundleIndex index;
    index.name = name;
    index.dependencies = dependencies;
    engine::BundleWriter writer;
    for (const FileAsset& asset : assets) {
        engine::BundleAssetInfo info;
        info.name = asset.name;
        info.kind = asset.kind;
        info.entry = asset.name;
        index.assets.push_back(info);
        writer.AddEntry(asset.name, asset.bytes);
    }
    for (const engine::BundleAssetInfo& sprite : sprites)
        index.assets.push_back(sprite);
    engine::files::EnsureDirectory(path.parent_path());
    writer.WriteFile(index, path);
}

}  // namespace asset_files
