/*
 * Shows an authored image in a scene object, or loads one for a caller's callback. Start checks
 * the authored name and goes through the same LoadImageFromLocalOrURL as other callers, which runs
 * Load as a frame task. Load uses the ImageLoader helpers for the disk copy and for decoding and
 * storing a download.
 */
#include "resources/LoadImageTool.h"

#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/web/WebRequest.h"

namespace Brivok {

void LoadImageTool::Start() {
    if (imageNameInspector.empty()) return;
    // Checked here so that a bad authored name is logged instead of leaving Start as an exception.
    if (!IsValidImageName(imageNameInspector)) {
        engine::Debug::LogError("Image name \"" + imageNameInspector +
                                "\" is not a plain file name");
        return;
    }
    // The download can outlast the object, so the callback holds a Ref, which it tests before use,
    // rather than this.
    const engine::Ref<engine::GameObject> self(gameObject());
    LoadImageFromLocalOrURL(imageNameInspector, imageUrlInspector,
                            [self](engine::Texture2D* texture) {
                                if (!self) return;
                                if (auto* raw = self->GetComponent<engine::RawImage>()) {
                                    raw->texture = texture;
                                }
                            });
}

void LoadImageTool::LoadImageFromLocalOrURL(std::string_view imageName, std::string_view imageUrl,
                                            ImageCallback callBack) {
    RequireValidImageName(imageName);
    StartFrameTask(Load(std::string(imageName), std::string(imageUrl), std::move(callBack)));
}

engine::FrameTask LoadImageTool::Load(std::string name, std::string url, ImageCallback callBack) {
    if (engine::Texture2D* fromDisk = LoadImageFromDisk(name)) {
        if (callBack) callBack(fromDisk);
        co_return;
    }
    std::shared_ptr<engine::WebRequest> request;
    // A request that cannot even be created ends the load here with a log and no callback.
    try {
        request = engine::WebRequest::Get(url);
    } catch (const std::exception& e) {
        engine::Debug::LogError("The image " + name + " cannot be requested: " + e.what());
        co_return;
    }
    request->downloadHandler()->SetMaxBytes(kMaxImageBytes);
    co_await request->SendWebRequest();
    if (request->result() != engine::WebRequest::Result::Success) {
        engine::Debug::LogError(request->error());
        request->Dispose();
        co_return;
    }
    engine::Texture2D* texture = DecodeAndKeepImage(name, url, request->downloadHandler()->text());
    // Disposed only after the handler's text has been decoded and stored.
    request->Dispose();
    if (texture && callBack) callBack(texture);
}

void LoadImageTool::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("imageNameInspector", imageNameInspector);
    visitor.Field("imageUrlInspector", imageUrlInspector);
}

}  // namespace Brivok
