/*
 * Works out a camera's aspect ratio and runs the image passes found on its object over a rendered
 * image. When no enabled pass is there, Blit copies the source so the destination is still filled.
 */
#include "engine/anim/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Screen.h"

namespace engine {

float Camera::aspect() const {
    // Only a positive override counts, so setting zero or less has the effect of ResetAspect.
    if (aspectOverride_ > 0) return aspectOverride_;
    const int height = Screen::height();
    return height > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(height) : 1.0f;
}

void Camera::RenderImagePasses(Texture2D& source, Texture2D& destination) {
    // A snapshot, so a pass may add or remove components without upsetting the loop.
    std::vector<Ref<Component>> components;
    for (const auto& component : gameObject()->components())
        components.emplace_back(component.get());
    bool treated = false;
    for (const auto& component : components) {
        auto* pass = dynamic_cast<ImagePass*>(component.get());
        if (!pass || !component->isActiveAndEnabled()) continue;
        detail::Guarded([&] { pass->OnRenderImage(source, destination); });
        treated = true;
    }
    if (treated) {
        ++imagesTreated_;
    } else {
        Blit(source, destination);
    }
}

Camera* Camera::main() {
    return GameObject::FindObjectOfType<Camera>();
}

void Camera::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("depth", depth);
    visitor.Field("orthographicSize", orthographicSize);
    visitor.Field("orthographic", orthographic);
    visitor.Field("backgroundColor", backgroundColor);
}

void Blit(Texture2D& source, Texture2D& destination, Material* material) {
    const int w = destination.width(), h = destination.height();
    for (int y = 0; y < h; ++y) {
        // Integer scaling picks the source texel: from width 4 to width 8, x = 5 reads column 5 *
        // 4 / 8 = 2. With an empty destination the loops do not run, so nothing is divided by
        // zero.
        for (int x = 0; x < w; ++x)
            destination.SetPixel32(
                x, y, source.GetPixel32(x * source.width() / w, y * source.height() / h));
    }
    (void)material;  // no shaders run headless
    destination.Apply();
}

}  // namespace engine
