#pragma once

// The toolkit's housekeeping: every pool is emptied whenever a scene is loaded, by a
// persistent component that Helper::Startup creates.

#include <string>
#include <string_view>

#include "common/MonoSingleton.h"
#include "engine/core/Event.h"

namespace CustomDataStruct {

class Helper {
public:
    // Creates the CustomDataStructHelper single instance.
    static void Startup();
    // Empties the delegate pools, the shared string list, the value boxes and the object
    // pools, in that order.
    static void Cleanup();
    // A readable type name: drops the assembly, version, culture and key parts of a
    // comma-separated type name.
    static std::string HandleTypeFullName(std::string_view name);
};

class CustomDataStructHelper : public Brivok::MonoSingleton<CustomDataStructHelper> {
public:
    void OnDestroy() override;

protected:
    void Init() override;

private:
    engine::Event<>::ListenerId listener_ = 0;
};

}  // namespace CustomDataStruct
