#pragma once

// A full-screen water ripple drawn as an image pass of the camera it sits on: up to three
// droplets at a time (reused round-robin), a wave profile baked once into a 2048 × 1 alpha
// texture, and seven shader parameters refreshed every frame:
//   "_Drop1" … "_Drop3"  (x × aspect, y, age in seconds, 0) of droplets 0 … 2
//   "_SeaLevel"          seaLevel
//   "_Reflection"        reflectionColor
//   "_Params1"           (aspect, 1, 1 / waveSpeed, 0)
//   "_Params2"           (1, 1 / aspect, refractionStrength, reflectionStrength)
// and the profile in "_GradTex". Without a camera nothing reaches the shader.

#include <array>
#include <memory>

#include "common/MonoSingleton.h"
#include "engine/anim/Camera.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/AnimationCurve.h"

namespace Brivok {

class RippleEffect : public MonoSingleton<RippleEffect>, public engine::ImagePass {
public:
    class Droplet {
    public:
        engine::Vector2 position{0, 0};
        float time = 1000;

        void Reset(engine::Vector2 pos) {
            position = pos;
            time = 0;
        }
        void Update(float delta) { time += delta; }
        engine::Vector4 MakeShaderParameter(float aspect) const {
            return {position.x * aspect, position.y, time, 0};
        }
    };

    static constexpr int kProfileTexels = 2048;

    engine::Ref<engine::Camera> c;
    float seaLevel = -1;
    engine::AnimationCurve waveform = DefaultWaveform();
    float refractionStrength = 0.5f;
    engine::Color reflectionColor{0.5f, 0.5f, 0.5f, 1};
    float reflectionStrength = 0.7f;
    float waveSpeed = 1.25f;

    void SetSeaLevel(float seaLevel_) { seaLevel = seaLevel_; }
    // A droplet at (x, y) with age 0: droplet number dropCount modulo 3.
    void Emit(float x, float y);

    static engine::AnimationCurve DefaultWaveform();
    const std::array<Droplet, 3>& droplets() const { return droplets_; }
    int dropCount() const { return dropCount_; }
    engine::Texture2D* gradientTexture() const { return gradTexture_.get(); }
    engine::Material* material() const { return material_.get(); }
    // The shader the material is made from (authored).
    engine::Ref<engine::Shader> shader;

    void Start() override;
    void Update() override;
    // Draws the camera's image through the material.
    void OnRenderImage(engine::Texture2D& source, engine::Texture2D& destination) override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void BakeProfile();
    void RefreshShaderParameters();

    std::array<Droplet, 3> droplets_{};
    std::unique_ptr<engine::Texture2D> gradTexture_;
    std::unique_ptr<engine::Material> material_;
    int dropCount_ = 0;
};

// Emits a droplet of `ripple` at its own fixed point whenever the primary pointer goes down
// (a press and release within one frame is not seen).
class ClickEmit : public engine::Component {
public:
    engine::Ref<RippleEffect> ripple;
    float x = 0;
    float y = 0;

    void Update() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    bool wasPressed_ = false;
};

}  // namespace Brivok
