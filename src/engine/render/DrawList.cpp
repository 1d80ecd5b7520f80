#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Skeleton.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GradientEffect.h"
#include "engine/ui/RichText.h"

namespace engine {

namespace {

// A particle system draws at most this many of its particles ...
constexpr int kMaxDrawnParticles = 4096;
// ... each at least this large, so that they are seen.
constexpr float kMinParticlePixels = 4;

std::map<std::type_index, ComponentDrawer>& Drawers() {
    static std::map<std::type_index, ComponentDrawer> drawers;
    return drawers;
}

// A canvas that sorts on its own, with what it draws.
struct Layer {
    int sortingOrder = 0;
    std::vector<DrawItem> items;
};

class Walk {
public:
    explicit Walk(int screenHeight) { context_.screenHeight = screenHeight; }

    void Root(GameObject& root) { Visit(root, 1.0f, nullptr, std::nullopt); }

    std::vector<DrawItem> Take() {
        std::stable_sort(layers_.begin(), layers_.end(), [](const Layer& a, const Layer& b) {
            return a.sortingOrder < b.sortingOrder;
        });
        std::vector<DrawItem> all;
        for (Layer& layer : layers_) {
            std::move(layer.items.begin(), layer.items.end(), std::back_inserter(all));
        }
        return all;
    }

private:
    // `layer` is the index of the layer the object draws into, or null outside any canvas.
    void Visit(GameObject& object, float alpha, const std::size_t* layer,
               std::optional<Rect> clip) {
        if (!object.activeInHierarchy() || object.IsPendingDestroy()) return;
        std::size_t own = 0;
        if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled()) {
            canvas->Refresh();
            if (!layer || canvas->overrideSorting()) {
                own = layers_.size();
                layers_.push_back({canvas->effectiveSortingOrder(), {}});
                layer = &own;
            }
        }
        if (auto* group = object.GetComponent<CanvasGroup>(); group && group->enabled()) {
            alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
        }
        if (alpha <= 0) return;
        context_.alpha = alpha;
        const std::size_t first = layer ? layers_[*layer].items.size() : 0;
        for (const auto& component : object.components()) {
            if (component->enabled()) Draw(*component, layer);
        }
        if (layer && clip) Clip(layers_[*layer].items, first, *clip);
        if (const auto* rect = dynamic_cast<const RectTransform*>(object.transform());
            rect && HasMask(object)) {
            DrawItem box;
            const auto world = rect->GetWorldCorners();
            for (std::size_t i = 0; i < 4; ++i)
                box.corners[i] = context_.ToScreen(world[i]);
            clip = clip ? Overlap(*clip, box.Bounds()) : box.Bounds();
        }
        for (const auto& child : object.children())
            Visit(*child, alpha, layer, clip);
    }

    static bool HasMask(const GameObject& object) {
        static std::map<std::type_index, bool> masks;
        for (const auto& component : object.components()) {
            if (!component->enabled()) continue;
            const Component& each = *component;
            auto [it, added] = masks.try_emplace(typeid(each), false);
            if (added) {
                const std::string name = detail::ShortComponentName(typeid(each));
                it->second = name == "RectMask2D" || name == "Mask";
            }
            if (it->second) return true;
        }
        return false;
    }

    static Rect Overlap(const Rect& a, const Rect& b) {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }

    // Items from `first` on get the clip; those wholly outside it are dropped.
    static void Clip(std::vector<DrawItem>& items, std::size_t first, const Rect& clip) {
        std::size_t kept = first;
        for (std::size_t i = first; i < items.size(); ++i) {
            const Rect overlap = Overlap(items[i].Bounds(), clip);
            if (overlap.width <= 0 || overlap.height <= 0) continue;
            items[i].clip = clip;
            if (kept != i) items[kept] = std::move(items[i]);
            ++kept;
        }
        items.resize(kept);
    }

    // Draws `component` into its canvas's layer (`layer`; null outside any canvas), or, for a
    // renderer (a particle system, a skeleton mesh), into a layer of its own that sorts by
    // the renderer's sorting order among the canvases, wherever it is.
    void Draw(Component& component, const std::size_t* layer) {
        if (auto found = Drawers().find(typeid(component)); found != Drawers().end()) {
            if (layer) found->second(component, context_, layers_[*layer].items);
            return;
        }
        if (auto* particles = dynamic_cast<ParticleSystem*>(&component)) {
            if (particles->renderer.enabled) DrawParticles(*particles, RendererLayer(*particles));
            return;
        }
        if (auto* mesh = dynamic_cast<SkeletonMeshView*>(&component)) {
            if (mesh->renderer.enabled) DrawSkeletonMesh(*mesh, RendererLayer(*mesh));
            return;
        }
        if (layer) DrawGraphic(component, layers_[*layer].items);
    }

    template <class R>
    std::vector<DrawItem>& RendererLayer(const R& renderer) {
        layers_.push_back({renderer.sortingOrder(), {}});
        return layers_.back().items;
    }

    void DrawGraphic(Component& component, std::vector<DrawItem>& out) {
        if (auto* skeleton = dynamic_cast<SkeletonUIView*>(&component)) {
            DrawSkeletonView(*skeleton, out);
        } else if (auto* text = dynamic_cast<Text*>(&component)) {
            DrawText(*text, out);
        } else if (auto* image = dynamic_cast<Image*>(&component)) {
            DrawImage(*image, out);
        } else if (auto* raw = dynamic_cast<RawImage*>(&component)) {
            DrawRawImage(*raw, out);
        } else if (auto* graphic = dynamic_cast<Graphic*>(&component)) {
            DrawStandIn(*graphic, out);
        }
    }

    // A graphic nothing here knows how to draw (a stand-in of another folder without a
    // drawer): a faint box in its colour with its class name, so that it is seen where it is.
    void DrawStandIn(const Graphic& graphic, std::vector<DrawItem>& out) const {
        DrawItem box;
        if (!Start(graphic, box)) return;
        DrawLabelledBox(box, detail::ShortComponentName(typeid(graphic)),
                        std::abs(graphic.transform()->lossyScale().y), out);
    }

    // `box` as a faint box in its colour with `name` in the middle (14 pixels × `scale`).
    static void DrawLabelledBox(DrawItem box, const std::string& name, float scale,
                                std::vector<DrawItem>& out) {
        box.kind = DrawItem::Kind::Solid;
        DrawItem label = box;
        box.color.a *= 0.25f;
        out.push_back(box);
        label.kind = DrawItem::Kind::Text;
        label.alignment = Text::Anchor::MiddleCenter;
        label.baseSize = 14 * scale;
        label.runs.push_back({name, false, false, label.color, label.baseSize});
        out.push_back(std::move(label));
    }

    // A particle system: as many small sprites as it has particles alive, scattered over the
    // emitter's rectangle (or around its position), in its start colour times its material's
    // colour, showing the material's main texture if it has one.
    void DrawParticles(const ParticleSystem& system, std::vector<DrawItem>& out) const {
        const int count = std::min(system.particleCount(), kMaxDrawnParticles);
        if (count <= 0) return;
        DrawItem particle;
        particle.color = Tinted(system.startColor, system.renderer.material.get());
        if (particle.color.a <= 0) return;
        if (Texture2D* texture = MainTexture(system.renderer.material.get())) {
            particle.kind = DrawItem::Kind::Texture;
            SetTexture(particle, *texture);
            particle.source = {0, 0, static_cast<float>(texture->width()),
                               static_cast<float>(texture->height())};
        }
        const Transform* transform = system.transform();
        const float scale = std::abs(transform->lossyScale().y);
        const float size = std::clamp(system.startSize * scale, kMinParticlePixels, 512.0f);
        const Vector2 centre = context_.ToScreen(transform->position());
        // Where they may lie: the emitter's rectangle, else a disc that holds them all.
        std::optional<Rect> area;
        if (const auto* rect = dynamic_cast<const RectTransform*>(transform)) {
            DrawItem box;
            const auto world = rect->GetWorldCorners();
            for (std::size_t i = 0; i < 4; ++i)
                box.corners[i] = context_.ToScreen(world[i]);
            if (const Rect bounds = box.Bounds(); bounds.width > 0 && bounds.height > 0)
                area = bounds;
        }
        const float radius = size * std::max(2.0f, std::sqrt(static_cast<float>(count)));
        for (int i = 0; i < count; ++i) {
            // The same particle lands at the same place from frame to frame.
            const float u = Scatter(static_cast<std::uint32_t>(i) * 2u);
            const float v = Scatter(static_cast<std::uint32_t>(i) * 2u + 1u);
            Vector2 at;
            if (area) {
                at = {area->x + u * area->width, area->y + v * area->height};
            } else {
                const float r = radius * std::sqrt(u);
                const float angle = v * 6.2831853f;
                at = {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
            }
            const float h = size / 2;
            particle.corners = {Vector2{at.x - h, at.y + h}, Vector2{at.x - h, at.y - h},
                                Vector2{at.x + h, at.y - h}, Vector2{at.x + h, at.y + h}};
            out.push_back(particle);
        }
    }

    // A number in [0, 1) from `n`, spread evenly (an integer hash).
    static float Scatter(std::uint32_t n) {
        n ^= n >> 16;
        n *= 0x7feb352du;
        n ^= n >> 15;
        n *= 0x846ca68bu;
        n ^= n >> 16;
        return static_cast<float>(n >> 8) / 16777216.0f;
    }

    // A skeleton in a canvas: its slots' current attachments, in slot order, as the pictures
    // of those names, placed in its rectangle at the skeleton's own scale; without any
    // picture, a labelled box.
    void DrawSkeletonView(SkeletonUIView& view, std::vector<DrawItem>& out) const {
        DrawItem frame;
        if (!Start(view, frame)) return;
        frame.color = Tinted(frame.color, view.skeleton.color);
        DrawSkeleton(view.skeleton, frame, view.CurrentAnimation(0),
                     std::abs(view.transform()->lossyScale().y), out);
    }

    // A skeleton in the world: the same, centred on its position, as large as the skeleton
    // says (100 × 100 when it does not), in its renderer's material colour.
    void DrawSkeletonMesh(SkeletonMeshView& mesh, std::vector<DrawItem>& out) const {
        const SkeletonData* data = mesh.skeletonData();
        const Transform* transform = mesh.transform();
        const Vector3 scale = transform->lossyScale();
        const float w = (data && data->width() > 0 ? data->width() : 100.0f) * std::abs(scale.x);
        const float h = (data && data->height() > 0 ? data->height() : 100.0f) * std::abs(scale.y);
        const Vector3 p = transform->position();
        DrawItem frame;
        frame.corners = {context_.ToScreen({p.x - w / 2, p.y - h / 2, 0}),
                         context_.ToScreen({p.x - w / 2, p.y + h / 2, 0}),
                         context_.ToScreen({p.x + w / 2, p.y + h / 2, 0}),
                         context_.ToScreen({p.x + w / 2, p.y - h / 2, 0})};
        frame.color = Tinted(mesh.skeleton.color, mesh.renderer.material.get());
        if (frame.color.a <= 0 || w <= 0 || h <= 0) return;
        DrawSkeleton(mesh.skeleton, frame, mesh.CurrentAnimation(0), std::abs(scale.y), out);
    }

    void DrawSkeleton(SkeletonInstance& skeleton, const DrawItem& frame,
                      const std::string& animation, float labelScale,
                      std::vector<DrawItem>& out) const {
        const SkeletonData* data = skeleton.data();
        const std::size_t first = out.size();
        if (data) {
            const float frameWidth = Length(frame.corners[3] - frame.corners[0]);
            const float frameHeight = Length(frame.corners[1] - frame.corners[0]);
            const bool sized = data->width() > 0 && data->height() > 0;
            for (const SkeletonSlotData& slot : data->slots()) {
                if (slot.attachment.empty()) continue;
                Sprite* sprite = skeleton.FindAttachmentImage(slot.attachment);
                if (!sprite || !sprite->texture()) continue;
                const Rect source = sprite->rect();
                // The picture's share of the frame: at the skeleton's scale (its size fills
                // the frame), or fitted into the frame for a skeleton without a size.
                float du = source.width / data->width(), dv = source.height / data->height();
                if (!sized) {
                    const float fit =
                        std::min(frameWidth / source.width, frameHeight / source.height);
                    du = source.width * fit / frameWidth;
                    dv = source.height * fit / frameHeight;
                }
                DrawItem item;
                item.kind = DrawItem::Kind::Sprite;
                SetTexture(item, *sprite->texture());
                item.source = source;
                item.border = sprite->border();
                item.corners = {Within(frame, 0.5f - du / 2, 0.5f - dv / 2),
                                Within(frame, 0.5f - du / 2, 0.5f + dv / 2),
                                Within(frame, 0.5f + du / 2, 0.5f + dv / 2),
                                Within(frame, 0.5f + du / 2, 0.5f - dv / 2)};
                item.color = Tinted(frame.color, slot.color);
                if (item.color.a > 0) out.push_back(std::move(item));
            }
        }
        if (out.size() > first) return;
        // Nothing to show of its own: a faint box with what it is and what it plays.
        std::string name = data && !data->name().empty() ? data->name() : "skeleton";
        if (!animation.empty()) name += ": " + animation;
        DrawLabelledBox(frame, name, labelScale, out);
    }

    // The point at (u, v) of the frame, from its bottom-left corner (u along its bottom edge,
    // v along its left edge), so that turned frames turn what lies inside them.
    static Vector2 Within(const DrawItem& frame, float u, float v) {
        const Vector2 bl = frame.corners[0], tl = frame.corners[1], br = frame.corners[3];
        return {bl.x + u * (br.x - bl.x) + v * (tl.x - bl.x),
                bl.y + u * (br.y - bl.y) + v * (tl.y - bl.y)};
    }

    static float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

    static Color Tinted(Color color, const Color& tint) {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    }

    static Color Tinted(Color color, const Material* material) {
        if (material && material->HasProperty("_Color")) return Tinted(color, material->color());
        return color;
    }

    static Texture2D* MainTexture(const Material* material) {
        return material ? material->mainTexture() : nullptr;
    }

    // The graphic's corners and colour, or false when it shows nothing.
    bool Start(const Graphic& graphic, DrawItem& item) const {
        const RectTransform* rect = graphic.rectTransform();
        if (!rect) return false;
        const auto world = rect->GetWorldCorners();
        for (std::size_t i = 0; i < 4; ++i)
            item.corners[i] = context_.ToScreen(world[i]);
        item.color = graphic.color;
        if (const Material* material = graphic.material.get();
            material && material->HasProperty("_Color")) {
            const Color tint = material->color();
            item.color = {item.color.r * tint.r, item.color.g * tint.g, item.color.b * tint.b,
                          item.color.a * tint.a};
        }
        item.color.a *= context_.alpha;
        if (const auto* gradient = graphic.gameObject()->GetComponent<GradientEffect>();
            gradient && gradient->isActiveAndEnabled() && !gradient->colors.empty()) {
            item.gradient = gradient->colors;
            item.gradientHorizontal = gradient->direction == GradientEffect::Direction::Horizontal;
            item.gradientOverride = gradient->blend == GradientEffect::Blend::Override;
        }
        const Rect bounds = item.Bounds();
        return item.color.a > 0 && bounds.width > 0 && bounds.height > 0;
    }

    static void SetTexture(DrawItem& item, Texture2D& texture) {
        texture.GetRawTextureData();  // decodes a lazily held image, so its version is final
        item.texture = &texture;
        item.textureId = texture.GetInstanceID();
        item.textureVersion = texture.version();
    }

    void DrawImage(const Image& image, std::vector<DrawItem>& out) const {
        DrawItem item;
        if (!Start(image, item)) return;
        Sprite* sprite = image.sprite.get();
        if (sprite && sprite->texture()) {
            item.kind = DrawItem::Kind::Sprite;
            SetTexture(item, *sprite->texture());
            item.source = sprite->rect();
            item.type = image.type;
            item.border = sprite->border();
            // Sprites are authored at 100 pixels per UI unit.
            const float units = sprite->pixelsPerUnit() > 0 ? 100.0f / sprite->pixelsPerUnit() : 1;
            item.pixelScale = units * std::abs(image.transform()->lossyScale().y);
            item.preserveAspect = image.preserveAspect;
            item.fillCenter = image.fillCenter;
            item.fillMethod = image.fillMethod;
            item.fillOrigin = image.fillOrigin;
            item.fillClockwise = image.fillClockwise;
            item.fillAmount = Mathf::Clamp01(image.fillAmount);
            if (item.type == Image::Type::Filled && item.fillAmount <= 0) return;
        } else if (Texture2D* texture = MaterialTexture(image)) {
            // Without a sprite an image shows its material's texture, whole.
            item.kind = DrawItem::Kind::Texture;
            SetTexture(item, *texture);
            item.source = {0, 0, static_cast<float>(texture->width()),
                           static_cast<float>(texture->height())};
        }
        out.push_back(std::move(item));
    }

    // A material's main texture (a texture made in code, say), or null.
    static Texture2D* MaterialTexture(const Graphic& graphic) {
        const Material* material = graphic.material.get();
        return material ? material->mainTexture() : nullptr;
    }

    void DrawRawImage(const RawImage& raw, std::vector<DrawItem>& out) const {
        DrawItem item;
        if (!Start(raw, item)) return;
        if (Texture2D* texture = raw.texture ? raw.texture.get() : MaterialTexture(raw)) {
            item.kind = DrawItem::Kind::Texture;
            SetTexture(item, *texture);
            const auto w = static_cast<float>(texture->width());
            const auto h = static_cast<float>(texture->height());
            item.source = {raw.uvRect.x * w, raw.uvRect.y * h, raw.uvRect.width * w,
                           raw.uvRect.height * h};
        }
        out.push_back(std::move(item));
    }

    void DrawText(const Text& text, std::vector<DrawItem>& out) const {
        if (text.text().empty()) return;
        DrawItem item;
        if (!Start(text, item)) return;
        item.kind = DrawItem::Kind::Text;
        const float scale = std::abs(text.transform()->lossyScale().y);
        item.baseSize = static_cast<float>(std::max(1, text.fontSize)) * scale;
        if (Font* font = text.font.get()) {
            item.font = font;
            item.fontId = font->GetInstanceID();
        }
        item.alignment = text.alignment;
        item.horizontalOverflow = text.horizontalOverflow;
        item.verticalOverflow = text.verticalOverflow;
        item.lineSpacing = text.lineSpacing;
        const bool bold = text.fontStyle == Text::FontStyle::Bold ||
                          text.fontStyle == Text::FontStyle::BoldAndItalic;
        const bool italic = text.fontStyle == Text::FontStyle::Italic ||
                            text.fontStyle == Text::FontStyle::BoldAndItalic;
        const auto* rich = dynamic_cast<const RichText*>(&text);
        if (rich && rich->supportRichText) {
            for (const RichText::Run& run : rich->runs()) {
                if (run.text.empty()) continue;
                Color color = run.style.color.value_or(text.color);
                color.a *= item.color.a / std::max(text.color.a, 1e-6f);
                const float size =
                    run.style.size ? static_cast<float>(*run.style.size) * scale : item.baseSize;
                item.runs.push_back(
                    {run.text, bold || run.style.bold, italic || run.style.italic, color, size});
            }
        } else {
            item.runs.push_back({text.text(), bold, italic, item.color, item.baseSize});
        }
        if (!item.runs.empty()) out.push_back(std::move(item));
    }

    DrawContext context_;
    std::vector<Layer> layers_;
};

}  // namespace

bool DrawItem::IsAxisAligned() const {
    // bottom-left, top-left, top-right, bottom-right
    return corners[0].x == corners[1].x && corners[2].x == corners[3].x &&
           corners[1].y == corners[2].y && corners[0].y == corners[3].y;
}

Rect DrawItem::Bounds() const {
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void RegisterComponentDrawer(std::type_index type, ComponentDrawer drawer) {
    if (drawer) {
        Drawers()[type] = std::move(drawer);
    } else {
        Drawers().erase(type);
    }
}

std::vector<DrawItem> CollectDrawList(int screenHeight) {
    Walk walk(screenHeight);
    Engine& engine = Engine::Current();
    for (const auto& scene : engine.loadedScenes()) {
        for (GameObject* root : scene->GetRootGameObjects())
            walk.Root(*root);
    }
    for (GameObject* root : engine.persistentScene().GetRootGameObjects())
        walk.Root(*root);
    return walk.Take();
}

}  // namespace engine
