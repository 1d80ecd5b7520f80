/*
 * Takes the body of a finished transfer and lets the handler build its product from it. Complete
 * stores the body and marks the handler done before ProcessData runs, so an override can already
 * read data(). An exception from ProcessData becomes error() and a false result.
 */
#include "engine/web/DownloadHandler.h"

#include <exception>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Exceptions.h"

namespace engine {

bool DownloadHandler::Complete(std::string body, bool process) {
    body_ = std::move(body);
    done_ = true;
    if (!process) return true;
    try {
        ProcessData(body_);
        return true;
    } catch (const std::exception& e) {
        error_ = e.what();
    } catch (...) {
        error_ = "unknown error";
    }
    return false;
}

DownloadHandlerFile::DownloadHandlerFile(std::filesystem::path path, std::uint64_t maxBytes)
    : path_(std::move(path)) {
    SetMaxBytes(maxBytes);
}

void DownloadHandlerFile::Streamed(std::uint64_t bytes, std::string md5) {
    written_ = bytes;
    md5_ = std::move(md5);
}

AssetBundle* DownloadHandlerAssetBundle::assetBundle() const {
    return bundle_.get();
}

void DownloadHandlerAssetBundle::ProcessData(std::string& body) {
    bundle_ = AssetBundle::LoadFromMemory(std::move(body), source());
    // A moved-from string has unspecified contents; clearing it leaves data() and text() empty,
    // also when the bundle is refused.
    body.clear();
    if (!bundle_) throw FormatException("the downloaded bytes cannot be opened as a bundle");
}

Texture2D* DownloadHandlerTexture::texture() const {
    return texture_.get();
}

void DownloadHandlerTexture::ProcessData(std::string& body) {
    Texture2D* texture = Texture2D::Create(1, 1);
    if (!texture->LoadImage(body)) {
        // texture_ is not set yet, so the failed texture has to be destroyed here, before the
        // throw.
        Object::DestroyImmediate(texture);
        throw FormatException("the downloaded bytes are not a PNG or JPEG image");
    }
    texture_ = texture;
}

}  // namespace engine
