#pragma once

// A text or binary file from a bundle, held as it was stored (no decoding of any kind).

#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class TextAsset final : public Asset {
public:
    TextAsset(std::string name, std::string bytes)
        : Asset(std::move(name)), bytes_(std::move(bytes)) {}

    // The file's content; text() and bytes() are the same bytes.
    const std::string& text() const { return bytes_; }
    const std::string& bytes() const { return bytes_; }

protected:
    void ReleaseData() override { std::string().swap(bytes_); }

private:
    std::string bytes_;
};

}  // namespace engine
