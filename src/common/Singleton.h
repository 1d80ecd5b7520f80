#pragma once

// The single-instance base for plain (non-component) managers. Main thread only.

#include <memory>

namespace Brivok {

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    // Creates the instance on first use and runs its Init once.
    static T& Instance() {
        if (!m_instance) {
            m_instance = std::make_shared<T>();
            if (m_instance) m_instance->Init();
        }
        return *m_instance;
    }

    // The instance as a shared holder, for callers that must keep it past a Release.
    static std::shared_ptr<T> SharedInstance() {
        Instance();
        return m_instance;
    }

    // Forgets the instance without disposing it: call Dispose first to free its resources.
    // The next Instance() creates a new one. Does nothing when there is none.
    static void Release() { m_instance.reset(); }

    virtual void Init() {}
    virtual void Dispose() = 0;

protected:
    static inline std::shared_ptr<T> m_instance;
};

}  // namespace Brivok
