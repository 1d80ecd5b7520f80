#pragma once

// A download handler that gives the body to a function of the caller's (a script's, say) when
// the transfer succeeds, on the main thread. A function that throws refuses the body: the
// request ends as a data-processing error with the exception's message, as for every handler.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "engine/web/DownloadHandler.h"

namespace engine {

class DownloadHandlerScript final : public DownloadHandler {
public:
    using BodyCallback = std::function<void(std::span<const std::uint8_t> body)>;
    explicit DownloadHandlerScript(BodyCallback onBody) : onBody_(std::move(onBody)) {}

protected:
    void ProcessData(std::string& body) override {
        if (onBody_) onBody_({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
    }

private:
    BodyCallback onBody_;
};

}  // namespace engine
