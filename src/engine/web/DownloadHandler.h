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
// hands it over whole when the request completes. A body held in memory is capped (64 MB
// unless SetMaxBytes says otherwise): a longer one stops the transfer, which ends as a
// connection error "Response exceeds the size limit". DownloadHandlerFile keeps nothing in
// memory: the body goes to a file as it arrives.

#include <cstdint>
#include <filesystem>
#include <limits>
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

    static constexpr std::uint64_t kDefaultMaxBytes = 64ull << 20;
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
    // The longest body accepted; set before the request is sent.
    void SetMaxBytes(std::uint64_t bytes) { maxBytes_ = bytes; }
    std::uint64_t maxBytes() const { return maxBytes_; }

protected:
    DownloadHandler() = default;

    // Where the body came from (the request's address); set when the request completes.
    const std::string& source() const { return source_; }

    // Called once on the main thread when the transfer succeeded (a file read, or an HTTP
    // status below 400), with the whole body, which data() and text() show. Builds the
    // handler's product; it may move the bytes out of `body` (data() and text() are then
    // empty). To refuse the body, throw: the request then ends as a data-processing error and
    // error() holds the exception's message.
    virtual void ProcessData(std::string& /*body*/) {}

    // The file that the transfer writes the body into instead of memory; null for none.
    virtual const std::filesystem::path* StreamTarget() const { return nullptr; }
    // How many bytes of the body StreamTarget already holds (see DownloadHandlerFile).
    virtual std::uint64_t StreamResumeFrom() const { return 0; }
    // Told, before Complete, what went into StreamTarget: its size and MD5 digest (lower-case
    // hex), or the errno of a write to it that failed (then the request failed too).
    virtual void Streamed(std::uint64_t /*bytes*/, std::string /*md5*/) {}
    virtual void StreamFailed(int /*error*/) {}

private:
    friend class WebRequest;
    // Takes the body; runs ProcessData when `process`. Returns false when ProcessData refused.
    bool Complete(std::string body, bool process);

    std::string body_;
    std::string error_;
    std::string source_;
    std::uint64_t maxBytes_ = kDefaultMaxBytes;
    bool done_ = false;
};

// Writes the body into a file as it arrives (created, or emptied first), taking its MD5 digest
// on the way, so that a body of any size costs no memory; data() and text() stay empty. Without
// `maxBytes` there is no size limit. A failed transfer leaves what arrived in the file: the
// caller removes it.
class DownloadHandlerFile final : public DownloadHandler {
public:
    explicit DownloadHandlerFile(std::filesystem::path path, std::uint64_t maxBytes = kNoLimit);
    const std::filesystem::path& path() const { return path_; }
    // Once done: how many bytes the file received and their MD5 digest (lower-case hex).
    std::uint64_t writtenBytes() const { return written_; }
    const std::string& md5() const { return md5_; }
    // The errno of a write to the file that failed (the disk is full, say); 0 when none did.
    int writeError() const { return writeError_; }
    // The file already holds the first `bytes` of the body (an earlier, cut-off transfer of
    // the same content): only the rest is asked for with a range request, and the digest and
    // size cover the whole file. A server that answers with the whole body, or a file shorter
    // than `bytes`, has the file written from the start.
    void SetResumeFrom(std::uint64_t bytes) { resumeFrom_ = bytes; }

protected:
    const std::filesystem::path* StreamTarget() const override { return &path_; }
    std::uint64_t StreamResumeFrom() const override { return resumeFrom_; }
    void Streamed(std::uint64_t bytes, std::string md5) override;
    void StreamFailed(int error) override { writeError_ = error; }

private:
    std::filesystem::path path_;
    std::uint64_t written_ = 0;
    std::string md5_;
    int writeError_ = 0;
    std::uint64_t resumeFrom_ = 0;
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
