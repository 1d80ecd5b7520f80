#pragma once

// Cameras: what the renderer needs to know of one (its aspect ratio, its depth) and the
// image passes that treat what it has rendered. After drawing a camera's image the renderer
// calls RenderImagePasses: each component on the camera's object that is an ImagePass gets
// the image and draws it, treated, into the destination.

#include <functional>

#include "engine/assets/Material.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"

namespace engine {

class ImagePass {
public:
    virtual ~ImagePass() = default;
    virtual void OnRenderImage(Texture2D& source, Texture2D& destination) = 0;
};

class Camera : public Component {
public:
    // Width / height; the screen's unless set.
    float aspect() const;
    void SetAspect(float aspect) { aspectOverride_ = aspect; }
    void ResetAspect() { aspectOverride_ = 0; }
    float depth = 0;
    float orthographicSize = 5;
    bool orthographic = true;
    Color backgroundColor = Color::Black();

    // Runs the image passes in component order. With none, the source is copied.
    void RenderImagePasses(Texture2D& source, Texture2D& destination);
    // How many images the passes have treated (for inspection).
    int imagesTreated() const { return imagesTreated_; }

    // The first enabled camera on an active object, or null.
    static Camera* main();

    void Reflect(FieldVisitor& visitor) override;

private:
    float aspectOverride_ = 0;
    int imagesTreated_ = 0;
};

// Draws `source` into `destination` through `material` (null: a plain copy). Headless, no
// shader runs: the pixels are copied (scaled to the destination's size, nearest texel) and the
// destination applied.
void Blit(Texture2D& source, Texture2D& destination, Material* material = nullptr);

}  // namespace engine
