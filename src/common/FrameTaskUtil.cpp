/*
 * Passes the name to StartFrameTask unchanged and returns its handle.
 */
#include "common/FrameTaskUtil.h"

namespace Brivok {

engine::FrameTaskHandle FrameTaskUtil::StartFrameTask1(std::string_view methodName) {
    return StartFrameTask(methodName);
}

}  // namespace Brivok
