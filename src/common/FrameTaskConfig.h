#pragma once

// Engine types that the script binding layer exposes for script-side frame tasks: scripts
// create them and wait on them inside their tasks.

#include <string_view>
#include <vector>

namespace Brivok {

class FrameTaskConfig {
public:
    // Built anew on every read: the wait-for-seconds instruction, then the web request.
    static std::vector<std::string_view> BindingTypes();
};

}  // namespace Brivok
