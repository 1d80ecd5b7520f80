// The toolkit's pools are locked: threads taking and returning objects at once lose nothing
// and race on nothing (this program also runs under ThreadSanitizer).

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/BetterDelegate.h"
#include "common/BetterStringBuilder.h"
#include "common/ObjPool.h"
#include "common/ValueObject.h"

namespace {

using namespace CustomDataStruct;

// The element type picks the pool, and this one is local to the file, so the idle count below
// covers this test alone.
struct Part {
    int value = 0;
};

// Calls fn(0) to fn(threads - 1), each on its own thread, and returns after joining them, so
// locals that fn captures by reference outlive the threads.
template <class Fn>
void OnThreads(int threads, Fn fn) {
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back(fn, t);
    for (auto& thread : running)
        thread.join();
}

TEST(PoolLocks, ThreadsShareThePoolsSafely) {
    std::atomic<int> calls{0};
    OnThreads(4, [&](int t) {
        BetterStringBuilder sb(16, 1, BetterStringBuilderBufferType::GlobalOnly);
        for (int i = 0; i < 2000; ++i) {
            auto part = ObjPool<Part>::Get();
            part->value = i;
            ObjPool<Part>::Release(std::move(part));

            BetterDelegate::GetAction(DelegateCallback<int>([&](int n) { calls += n; }), 1)
                ->Invoke();

            ValueObject::Get(std::any(i))->Release();

            // With i = 57 and t = 3 the text is "item 71": 57 % 50 gives 7 and 3 % 2 gives 1.
            sb.Clear().Append("item ").Append(i % 50).Append(t % 2);
            EXPECT_EQ(*sb.ToString(), "item " + std::to_string(i % 50) + std::to_string(t % 2));
        }
    });
    EXPECT_EQ(calls.load(), 4 * 2000);
    // A thread holds one part at a time, so four threads never need more than four.
    EXPECT_LE(ObjPool<Part>::IdleCount(), 4u);
    EXPECT_LE(BetterDelegate::DelegateAction<int>::IdleCount(), 4u);
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 100);
    ObjPoolBase::Cleanup();
    BetterDelegate::Cleanup();
    BetterStringBuilder::Cleanup();
    ValueObject::Cleanup();
}

}  // namespace
