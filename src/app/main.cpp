#include "app/Player.h"

int main(int argc, char** argv) {
    return brivok::PlayerMain(argc, argv);
}
