/*
 * Lists engine types by qualified name, as views of literals.
 */
#include "common/FrameTaskConfig.h"

namespace Brivok {

std::vector<std::string_view> FrameTaskConfig::BindingTypes() {
    return {"engine::WaitForSeconds", "engine::WebRequest"};
}

}  // namespace Brivok
