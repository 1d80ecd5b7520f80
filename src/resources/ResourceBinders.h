#pragma once

// Binders that fill a scene object from bundle content without script code: UITemplateConfig
// instantiates an object template as a child of its object, UIRawImage puts a texture into a
// raw-image element. Each is a requester of its own towards the resources manager ("Template_"
// or "RawImage_" + its object's instance id) and releases it when destroyed, unless the bundle
// manager simulates bundles.
//
// A binder destroyed while its background load still runs never hears of the result: the load
// holds only a weak mark of the binder, and when it lands the requester it registered again
// (bundle and cache holds) is released at once.
//
// Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

namespace Brivok {

class UITemplateConfig : public engine::Component {
public:
    static constexpr std::string_view kRequesterPrefix = "Template_";

    std::string bundleName;
    std::string assetName;
    std::string requesterName;

    void Start() override;
    void OnDestroy() override;
    void LoadCallBack(engine::GameObject* objectTemplate, std::string_view name);
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class UIRawImage : public engine::Component {
public:
    static constexpr std::string_view kRequesterPrefix = "RawImage_";

    engine::Ref<engine::RawImage> rawImage;
    std::string bundleName;
    std::string assetName;
    std::string PinUI = "PinUI";

    void Start() override;
    void OnDestroy() override;
    void LoadCallBack(engine::Texture2D* texture, std::string_view name);
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Brivok
