#pragma once

// A mutex for the short critical sections that the receive thread and the main thread share
// on every packet batch (the pool, the message queues). A waiter spins briefly before it
// sleeps: the other side holds the lock for a few hundred nanoseconds, while going to sleep and
// being woken costs microseconds and, at full speed, most of the throughput.

#include <mutex>

namespace CustomDataStruct {

class SpinThenBlockMutex {
public:
    void lock() {
        for (int i = 0; i < kSpins; ++i) {
            if (mutex_.try_lock()) return;
            Relax();
        }
        mutex_.lock();
    }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    static constexpr int kSpins = 200;

    static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
        asm volatile("yield");
#endif
    }

    std::mutex mutex_;
};

}  // namespace CustomDataStruct
