// The screen-adaptation managers as scripts reach them: their single instances and what they
// offer besides.

#include "lua/LuaRegistry.h"
#include "ui/ScreenResolutionRatio.h"

namespace {

using Brivok::ScreenBlack;
using Brivok::ScreenResolutionRatio;

}  // namespace

// Registers the two screen managers for scripts, each as a single instance. The strings are the
// names scripts use, so changing one breaks its callers at run time, whereas a renamed C++ member
// fails to compile here. Three settings are exposed as fields, and height and width as properties.
BRIVOK_LUA_BINDINGS(ScreenAdaptation) {
    registry.Class<ScreenResolutionRatio, engine::Component>("", "ScreenResolutionRatio")
        .SingleInstance()
        .Method<&ScreenResolutionRatio::HengPing>("HengPing")
        .Method<&ScreenResolutionRatio::ShuPing>("ShuPing")
        .Method<&ScreenResolutionRatio::OpenAutoRoation>("OpenAutoRoation")
        .Method<&ScreenResolutionRatio::CloseAutoRoation>("CloseAutoRoation")
        .Method<&ScreenResolutionRatio::ChangeScreen>("ChangeScreen")
        .Property<&ScreenResolutionRatio::height>("height")
        .Property<&ScreenResolutionRatio::width>("width")
        .Field<&ScreenResolutionRatio::standardHight>("standardHight")
        .Field<&ScreenResolutionRatio::standardWidth>("standardWidth")
        .Field<&ScreenResolutionRatio::InitStateHengping>("InitStateHengping");

    // The names in braces follow the order of the C++ parameters, so both must change together.
    registry.Class<ScreenBlack, engine::Component>("", "ScreenBlack")
        .SingleInstance()
        .Method<&ScreenBlack::SetRectInfo>("SetRectInfo", {"safeArea", "island"});
}
