/*
 * Looks shaders up by name through the current engine and stores a material's properties in one
 * map from name to value. A name holds one value of one kind at a time, and the typed getters fall
 * back to zero or null when the kind does not fit.
 */
#include "engine/assets/Material.h"

#include "engine/assets/AssetState.h"
#include "engine/core/Engine.h"

namespace engine {

Shader* Shader::Find(std::string_view name) {
    return Engine::Current().assets().FindShader(name);
}

Shader* Shader::FindOrCreate(std::string_view name) {
    if (Shader* found = Find(name)) return found;
    Shader* made = Asset::Adopt(std::make_unique<Shader>(std::string(name)));
    // Registered so that the next Find of this name returns the same shader instead of leading to
    // a second one.
    Engine::Current().assets().AddShader(made);
    return made;
}

Material::Material(Shader* shader, std::string name) : Asset(std::move(name)), shader_(shader) {}

// The textures and the shader are shared with the source, not duplicated; later property changes
// affect one material only.
Material::Material(const Material& source)
    : Asset(source.name()), properties_(source.properties_), shader_(source.shader_) {}

bool Material::HasProperty(std::string_view name) const {
    return Find(name) != nullptr;
}

void Material::SetFloat(std::string_view name, float value) {
    // Replaces a value of any kind, so setting a float over a texture drops the texture.
    properties_.insert_or_assign(std::string(name), Property(value));
}

void Material::SetVector(std::string_view name, Vector4 value) {
    properties_.insert_or_assign(std::string(name), Property(value));
}

void Material::SetColor(std::string_view name, Color value) {
    properties_.insert_or_assign(std::string(name), Property(value));
}

void Material::SetTexture(std::string_view name, Texture2D* texture) {
    // A null texture is stored too, so HasProperty is true afterwards.
    properties_.insert_or_assign(std::string(name), Property(Ref<Texture2D>(texture)));
}

float Material::GetFloat(std::string_view name) const {
    // get_if returns null for a null pointer as well as for another kind, so one test covers both
    // cases.
    const float* value = std::get_if<float>(Find(name));
    return value ? *value : 0;
}

Vector4 Material::GetVector(std::string_view name) const {
    const Property* property = Find(name);
    if (const Vector4* v = std::get_if<Vector4>(property)) return *v;
    // Vectors and colours read as each other, with r, g, b, a matching x, y, z, w.
    if (const Color* c = std::get_if<Color>(property)) return {c->r, c->g, c->b, c->a};
    return {0, 0, 0, 0};
}

Color Material::GetColor(std::string_view name) const {
    const Property* property = Find(name);
    if (const Color* c = std::get_if<Color>(property)) return *c;
    if (const Vector4* v = std::get_if<Vector4>(property)) return {v->x, v->y, v->z, v->w};
    return {0, 0, 0, 0};
}

Texture2D* Material::GetTexture(std::string_view name) const {
    const Ref<Texture2D>* texture = std::get_if<Ref<Texture2D>>(Find(name));
    return texture ? texture->get() : nullptr;
}

}  // namespace engine
