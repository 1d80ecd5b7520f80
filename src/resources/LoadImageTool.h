#pragma once

// A remote image placed by content authors: the component shows the image named in its authored
// fields in the raw-image element of its own scene object, without script code. It reads the
// disk copy of the image when there is one, otherwise downloads it once and keeps the bytes as
// the disk copy; unlike the resources manager's loaders it has no timeout, no retry and no
// memory cache. Names are plain file names as for every remote image (see ImageLoader.h).
//
// Main thread only.

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "resources/ImageLoader.h"

namespace Brivok {

class LoadImageTool : public engine::Component {
public:
    // The image shown when the component starts; empty for none.
    std::string imageNameInspector;
    std::string imageUrlInspector;

    // Loads imageNameInspector into the raw-image element on this object, if there is one.
    // A name that is not a plain file name is logged as an error.
    void Start() override;
    // The disk copy of `imageName`, else one download of `imageUrl`; `callBack` gets the
    // texture once it is at hand. A failed request logs its error and a body that is not an
    // image logs the decode error: neither calls back. Throws ArgumentException for a name
    // that is not a plain file name.
    void LoadImageFromLocalOrURL(std::string_view imageName, std::string_view imageUrl,
                                 ImageCallback callBack);

    void Reflect(engine::FieldVisitor& visitor) override;

private:
    engine::FrameTask Load(std::string imageName, std::string imageUrl, ImageCallback callBack);
};

}  // namespace Brivok
