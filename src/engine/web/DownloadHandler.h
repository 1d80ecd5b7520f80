#pragma once

// What a web request does with the body it receives. Every handler keeps the raw body (data()
// and text()) unless it takes it over; a handler for a kind of asset derives from
// DownloadHandler and builds that asset from the body in ProcessData, as the bundle and texture
// handlers below do:
//
//     class DownloadHandlerSound final : public engine::DownloadHandler {
//     public:
//         AudioClip* clip() const { return clip_.get(); }
//     protected:
//         void ProcessData(std::string& body) override {
//             clip_ = DecodeClip(body);  // throws on bytes that are not a sound
//         }
//     private:
//         Ref<AudioClip> clip_;
//     };
//
// Handlers belong to the main thread: the transfer collects the body on the web worker and
// hands it over whole when the request completes.

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class AssetBundle;
class Texture2D;
class WebRequest;

class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    // The body as received: also for error responses (the server's error page) and for
    // transfers that broke off (what arrived). Empty until the request is done.
    std::span<const std::uint8_t> data() const {
        return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
    }
    const std::string& text() const { return body_; }

    // True once the request has handed its body over.
    bool isDone() const { return done_; }
    // Why ProcessData refused the body; empty when it did not.
    const std::string& error() const { return error_; }

protected:
    DownloadHandler() = default;

    // Called once on the main thread when the transfer succeeded (a file read, or an HTTP
    // status below 400), with the whole body, which data() and text() show. Builds the
    // handler's product; it may move the bytes out of `body` (data() and text() are then
    // empty). To refuse the body, throw: the request then ends as a data-processing error and
    // error() holds the exception's message.
    virtual void ProcessData(std::string& /*body*/) {}

private:
    friend class WebRequest;
    // Takes the body; runs ProcessData when `process`. Returns false when ProcessData refused.
    bool Complete(std::string body, bool process);

    std::string body_;
    std::string error_;
    bool done_ = false;
};

// Keeps the body as text and bytes; what Get and Post use unless told otherwise.
class DownloadHandlerBuffer final : public DownloadHandler {
public:
    DownloadHandlerBuffer() = default;
};

// Opens the body as a bundle (AssetBundle::LoadFromMemory), which joins the loaded bundles.
// Bytes that are not a bundle, or a bundle whose name is loaded already, make the request a
// data-processing error (the bundle loader logs why). The bytes are not kept.
class DownloadHandlerAssetBundle final : public DownloadHandler {
public:
    DownloadHandlerAssetBundle() = default;
    // The bundle once the request succeeded; null otherwise, or once it has been unloaded.
    AssetBundle* assetBundle() const;

protected:
    void ProcessData(std::string& body) override;

private:
    Ref<AssetBundle> bundle_;
};

// Decodes the body (PNG or JPEG) into a new texture held by the engine; the caller destroys
// it when done. Bytes that are not such an image make the request a data-processing error
// (the texture logs why) and leave no texture behind. The bytes stay in data().
class DownloadHandlerTexture final : public DownloadHandler {
public:
    DownloadHandlerTexture() = default;
    // The texture once the request succeeded; null otherwise, or once it has been destroyed.
    Texture2D* texture() const;

protected:
    void ProcessData(std::string& body) override;

private:
    Ref<Texture2D> texture_;
};

}  // namespace engine
