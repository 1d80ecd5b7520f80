// What scripts reach of the stand-alone image component: its load for a caller's own image and
// callback (its authored fields come from its field list).

#include "lua/LuaRegistry.h"
#include "resources/LoadImageTool.h"

BRIVOK_LUA_BINDINGS(Images) {
    registry.Class<Brivok::LoadImageTool, engine::Component>("Brivok", "LoadImageTool")
        .Method<&Brivok::LoadImageTool::LoadImageFromLocalOrURL>(
            "LoadImageFromLocalOrURL", {"imageName", "imageUrl", "callBack(texture)"});
}
