#pragma once

// Error codes of the hot update. Failures of the update pipeline travel as these values
// through callbacks, never as exceptions to the caller.

#include <cstdint>

namespace Brivok {

enum class EUpdateError : std::int32_t {
    None = 0,
    ReadLocalVersionError = 1,  // never raised
    HttpUrlError = 2,           // version list or manifest not fetched within the retry rules
    NetError = 3,               // a download failed
    MD5Error = 4,               // a single-file download had the wrong digest
    JosonError = 5,             // an exception inside the failure handling of a request
};

// Platform selector kept for content that names it; nothing in the shell reads it.
enum class EUpdatePlatformTest : std::int32_t {
    None = 0,
    Windows = 1,
    Android = 2,
    WebGL = 3,
    Ios = 4
};

}  // namespace Brivok
