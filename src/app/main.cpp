/*
 * Hands over to the Lua runner when the first argument is "lua", otherwise to the player.
 */
#include <string_view>

#include "app/LuaRunner.h"
#include "app/Player.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "lua")
        return brivok::LuaRunnerMain(argc - 1, argv + 1);
    return brivok::PlayerMain(argc, argv);
}
