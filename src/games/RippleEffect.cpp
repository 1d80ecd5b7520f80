/*
 * Keeps the ages and positions of three droplets and hands them to an image-pass material each
 * frame. Start bakes the waveform into a texture, builds the material around it and sends the
 * first parameters; after that, Update ages the droplets and sends the parameters again, and
 * OnRenderImage draws with whatever was sent last. Emit only changes droplet data, so a new drop
 * reaches the shader at the next refresh. ClickEmit turns a pointer press into one Emit call.
 */
#include "games/RippleEffect.h"

#include "engine/core/Debug.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"

namespace Brivok {

engine::AnimationCurve RippleEffect::DefaultWaveform() {
    // Pairs of time and height swinging around 0.5 with shrinking swings: 1, 0.1, 0.8, 0.3 and so
    // on, back to 0.5 at 0.99.
    return engine::AnimationCurve({{0, 0.5f},
                                   {0.05f, 1},
                                   {0.15f, 0.1f},
                                   {0.25f, 0.8f},
                                   {0.35f, 0.3f},
                                   {0.45f, 0.6f},
                                   {0.55f, 0.4f},
                                   {0.65f, 0.55f},
                                   {0.75f, 0.46f},
                                   {0.85f, 0.52f},
                                   {0.99f, 0.5f}});
}

void RippleEffect::Start() {
    if (!c) engine::Debug::Log("error  it is null");
    // Puts every droplet back to age 1000; dropCount_ keeps its value, so the round-robin carries
    // on where it was.
    droplets_ = {};
    // The texture must exist before SetTexture below takes its raw pointer. Later changes to
    // waveform stay unseen until the next bake, unlike the values refreshed each frame.
    BakeProfile();
    material_ = std::make_unique<engine::Material>(shader.get(), "RippleEffect");
    material_->SetTexture("_GradTex", gradTexture_.get());
    RefreshShaderParameters();
}

void RippleEffect::BakeProfile() {
    gradTexture_ = std::make_unique<engine::Texture2D>(kProfileTexels, 1,
                                                       engine::TextureFormat::Alpha8, false);
    gradTexture_->SetName("RippleGradient");
    gradTexture_->wrapMode = engine::TextureWrapMode::Clamp;
    gradTexture_->filterMode = engine::FilterMode::Bilinear;
    for (int i = 0; i < kProfileTexels; ++i) {
        // Samples at i / 2048: texel 1024 reads the curve at 0.5, and the last texel at 2047 /
        // 2048, just short of 1.
        const float v = waveform.Evaluate(static_cast<float>(i) * (1.0f / kProfileTexels));
        gradTexture_->SetPixel(i, 0, {v, v, v, v});
    }
    gradTexture_->Apply();
}

void RippleEffect::Update() {
    const float delta = engine::Time::deltaTime();
    for (Droplet& droplet : droplets_)
        droplet.Update(delta);
    RefreshShaderParameters();
}

void RippleEffect::RefreshShaderParameters() {
    if (!material_ || !c) return;  // the aspect ratio comes from the camera
    const float aspect = c->aspect();
    material_->SetVector("_Drop1", droplets_[0].MakeShaderParameter(aspect));
    material_->SetVector("_Drop2", droplets_[1].MakeShaderParameter(aspect));
    material_->SetVector("_Drop3", droplets_[2].MakeShaderParameter(aspect));
    material_->SetFloat("_SeaLevel", seaLevel);
    material_->SetColor("_Reflection", reflectionColor);
    material_->SetVector("_Params1", {aspect, 1, 1 / waveSpeed, 0});
    material_->SetVector("_Params2", {1, 1 / aspect, refractionStrength, reflectionStrength});
}

void RippleEffect::Emit(float x, float y) {
    // With three drops already emitted, the fourth has count 3, and 3 % 3 = 0 replaces droplet 0,
    // the oldest.
    droplets_[static_cast<std::size_t>(dropCount_ % 3)].Reset({x, y});
    ++dropCount_;
}

void RippleEffect::OnRenderImage(engine::Texture2D& source, engine::Texture2D& destination) {
    engine::Blit(source, destination, material_.get());
}

void RippleEffect::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("c", c);
    visitor.Field("seaLevel", seaLevel);
    visitor.Field("waveform", waveform);
    visitor.Field("refractionStrength", refractionStrength);
    visitor.Field("reflectionColor", reflectionColor);
    visitor.Field("reflectionStrength", reflectionStrength);
    visitor.Field("waveSpeed", waveSpeed);
    visitor.Field("shader", shader);
}

void ClickEmit::Update() {
    bool pressed = false;
    if (engine::EventSystem* events = engine::EventSystem::current()) {
        // Either pointer counts, and they are merged into one state: pressing the second while the
        // first is held gives no new droplet.
        for (int id : {-1, 0}) {
            const engine::PointerEventData* pointer = events->pointer(id);
            pressed = pressed || (pointer && pointer->pressed);
        }
    }
    const bool wentDown = pressed && !wasPressed_;
    // Stored before the early return so that releases are recorded too. Pressed states no, yes,
    // yes, no, yes emit on the second and fifth frames.
    wasPressed_ = pressed;
    if (!wentDown) return;
    engine::Debug::Log("press mouse .");
    if (ripple) ripple->Emit(x, y);
}

void ClickEmit::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("ripple", ripple);
    visitor.Field("x", x);
    visitor.Field("y", y);
}

}  // namespace Brivok
