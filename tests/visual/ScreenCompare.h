#pragma once

// Compares a drawn screen with its committed picture in tests/visual/expected within a small
// tolerance. On a difference it writes the picture it got and a difference picture
// (differing pixels in red over the expected picture, dimmed) into the build folder and
// names them. With BRIVOK_UPDATE_SCREENSHOTS=1 it writes the committed picture instead
// (scripts/update-screenshots).

#include <filesystem>
#include <string>

#include "engine/render/Renderer.h"

namespace testing_support {

// Builds the sample content (content/ of the source tree) as version 1.0.0 into `output`.
void BuildSampleContent(const std::filesystem::path& output);

// "" when the renderer's last drawing matches the committed picture `name`, otherwise what
// is wrong and where the pictures to look at are.
std::string CompareWithCommittedPicture(const engine::Renderer& renderer, const std::string& name);

}  // namespace testing_support
