#pragma once

// Materials and shaders as named stand-ins: a shader is a name; a material is a shader plus
// named float, vector, colour and texture properties, which code reads and writes.

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"

namespace engine {

class Shader final : public Asset {
public:
    explicit Shader(std::string name) : Asset(std::move(name)) {}
    // A shader of that name among the loaded shader assets and the stand-ins made so far; null
    // when there is none. Needs an engine.
    static Shader* Find(std::string_view name);
    // Find, or a new stand-in of that name held by the engine.
    static Shader* FindOrCreate(std::string_view name);
};

class Material final : public Asset {
public:
    explicit Material(Shader* shader, std::string name = {});
    // A copy of `source`'s shader and properties.
    explicit Material(const Material& source);

    Shader* shader() const { return shader_.get(); }
    void SetShader(Shader* shader) { shader_ = shader; }

    bool HasProperty(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetVector(std::string_view name, Vector4 value);
    void SetColor(std::string_view name, Color value);
    void SetTexture(std::string_view name, Texture2D* texture);
    // A missing property, or one of another kind, reads as zero (null for textures).
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    Vector4 GetVector(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Texture2D* GetTexture(std::string_view name) const;

    Color color() const { return GetColor("_Color"); }
    void SetColor(Color value) { SetColor("_Color", value); }
    Texture2D* mainTexture() const { return GetTexture("_MainTex"); }

private:
    using Property = std::variant<float, Vector4, Color, Ref<Texture2D>>;
    // The property, or null when the material has none of that name.
    const Property* Find(std::string_view name) const {
        const auto it = properties_.find(name);
        return it == properties_.end() ? nullptr : &it->second;
    }
    std::map<std::string, Property, std::less<>> properties_;
    Ref<Shader> shader_;
};

}  // namespace engine
