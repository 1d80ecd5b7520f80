// Fuzzes the bundle index reader, and the archive reader around it: any bytes must end in a
// checked index or a FormatException / IOException, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/BundleArchive.h"
#include "engine/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const engine::BundleIndex index = engine::ParseBundleIndex(bytes, "fuzz");
        // What was accepted writes back to an index that reads the same.
        const engine::BundleIndex again =
            engine::ParseBundleIndex(engine::WriteBundleIndex(index), "again");
        if (again.assets.size() != index.assets.size() || again.name != index.name)
            __builtin_trap();
    } catch (const engine::FormatException&) {
    }
    // The same bytes as a whole bundle file (mostly not a zip; the samples include real bundles).
    try {
        auto archive = engine::BundleArchive::Open(bytes, "fuzz");
        for (const auto& asset : archive->index().assets) {
            if (!asset.entry.empty()) archive->ReadEntry(asset.entry);
        }
    } catch (const engine::Exception&) {
    }
    return 0;
}
