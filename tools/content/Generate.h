#pragma once

// Authoring commands run headless: read an object template, run one of the layout generators
// of the game boards on it, and write the template back.
//
//   brivok-content generate slot-common  --template IN --out OUT   SlotCommonCreator.Create
//   brivok-content generate slot-curves  --template IN --out OUT   SlotCommonCreator.CopyCurve
//   brivok-content generate zivo         --template IN --out OUT   ZivoReelCreator.Create
//   brivok-content generate plinko       --template IN --out OUT   PlinkoCreator.Create
//   brivok-content generate plinko-clear --template IN --out OUT   PlinkoCreator.Clear
//
// IN may also be a scene file ({"name", "roots"}); it is written back as one. The generator is
// the first component of that kind in the template (in a scene: in its roots, in order), depth
// first, active or not. The output depends only on the input: the same template gives the
// same bytes every time.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ObjectTemplate.h"

namespace brivok::content {

// The generator kinds, in the order `generate --help` lists them.
std::vector<std::string> GeneratorKinds();

// Writes `root` and everything below it as an object template (docs/bundle-format.md), two
// spaces to a level. References into the tree are written as paths below `root`; references
// to assets as the bundle and name `assetName` gives for them (an empty bundle: the
// template's own). Throws engine::FormatException for a reference that points outside the
// tree and is no known asset, or at an object that a path cannot name (a later sibling of the
// same name).
using AssetNamer =
    std::function<bool(const engine::Object* asset, std::string& bundle, std::string& name)>;
std::string WriteObjectTemplate(engine::GameObject& root, const AssetNamer& assetName);

// Runs generator `kind` over the template text `json` (named `source` in errors) and returns
// the template written back. Throws std::invalid_argument for an unknown kind, and
// engine::Exception kinds for a broken template, a template without that generator, or a
// generator that fails (its message says why).
std::string GenerateTemplate(std::string_view kind, std::string_view json, std::string_view source);

// GenerateTemplate from file `in` to file `out` (written atomically; `out` may be `in`).
void GenerateTemplateFile(std::string_view kind, const std::filesystem::path& in,
                          const std::filesystem::path& out);

}  // namespace brivok::content
