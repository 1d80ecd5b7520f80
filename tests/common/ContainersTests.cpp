// The allocation-saving toolkit: pooled actions, the reusing string builder, object pools,
// value boxes, the pooled linked list and the cleanup on scene loads.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "common/BetterDelegate.h"
#include "common/BetterLinkedList.h"
#include "common/BetterStringBuilder.h"
#include "common/CustomDataStructHelper.h"
#include "common/ObjPool.h"
#include "common/ValueObject.h"
#include "engine/core/Scene.h"

namespace {

using namespace CustomDataStruct;

// The pools are static and outlive a single test, so the fixture empties them on both sides.
class ContainersTest : public testing_support::EngineTest {
protected:
    // Idle and registered counts below are exact numbers, which hold only if each test starts from
    // empty pools, whatever ran before it.
    ContainersTest() { Helper::Cleanup(); }
    ~ContainersTest() override { Helper::Cleanup(); }
};

// The counter has no use of its own; it marks an object so that a test can see whether its state
// survived the pool.
struct Widget {
    int uses = 0;
};

// --- object pools ------------------------------------------------------------------------------

TEST_F(ContainersTest, ObjPoolReusesReleasedObjectsUpToItsLimit) {
    std::unique_ptr<Widget> first = ObjPool<Widget>::Get();
    Widget* raw = first.get();
    raw->uses = 7;
    // Ownership moves into the pool, which keeps the object alive, so raw can still be compared
    // afterwards.
    ObjPool<Widget>::Release(std::move(first));
    EXPECT_EQ(ObjPool<Widget>::IdleCount(), 1u);
    std::unique_ptr<Widget> again = ObjPool<Widget>::Get();
    EXPECT_EQ(again.get(), raw);  // the same object, state and all
    // Release does not reset anything, so whoever gets an object from the pool has to set its
    // fields anew.
    EXPECT_EQ(again->uses, 7);

    std::vector<std::unique_ptr<Widget>> many;
    // All 1005 are taken out before one is given back; otherwise the same few objects would go
    // round and the limit would not be reached.
    for (int i = 0; i < 1005; ++i)
        many.push_back(ObjPool<Widget>::Get());
    for (auto& widget : many)
        ObjPool<Widget>::Release(std::move(widget));
    // Objects released beyond the limit are not kept. The one in again is still out and does not
    // count.
    EXPECT_EQ(ObjPool<Widget>::IdleCount(), ObjPool<Widget>::POOL_SIZE_LIMIT);

    // Cleanup disposes the registered pools; the next Get registers a fresh one.
    EXPECT_GE(ObjPoolBase::RegisteredCount(), 1u);
    ObjPoolBase::Cleanup();
    EXPECT_EQ(ObjPoolBase::RegisteredCount(), 0u);
    EXPECT_EQ(ObjPool<Widget>::IdleCount(), 0u);
    // The pool is empty, so Get makes a new object, and releasing it leaves one idle in a pool
    // that is registered once more.
    ObjPool<Widget>::Release(ObjPool<Widget>::Get());
    EXPECT_EQ(ObjPoolBase::RegisteredCount(), 1u);
    EXPECT_EQ(ObjPool<Widget>::IdleCount(), 1u);
}

TEST(Fifo, GrowsPastItsInitialCapacityAndKeepsOrder) {
    // Starts small so that a few values cover both wrapping and growing.
    Fifo<int> fifo(4);
    EXPECT_EQ(fifo.capacity(), 4u);
    for (int i = 0; i < 3; ++i)
        fifo.Enqueue(i);
    EXPECT_EQ(fifo.Dequeue(), 0);
    // Two values are left after the dequeue. Adding 3 and 4 fills the capacity of 4, 5 forces the
    // growth to 8, and 8 fills it exactly, so it must not grow again.
    for (int i = 3; i < 9; ++i)
        fifo.Enqueue(i);  // wraps, then grows
    EXPECT_EQ(fifo.capacity(), 8u);
    std::vector<int> out;
    while (!fifo.empty())
        out.push_back(fifo.Dequeue());
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// --- pooled actions ----------------------------------------------------------------------------

TEST_F(ContainersTest, AnActionRunsOnceAndGoesBackToItsPoolForReuse) {
    int calls = 0;
    auto action = BetterDelegate::GetAction(DelegateCallback<>([&] { ++calls; }));
    // Kept only to compare addresses later, to show that the pool hands out the same action.
    auto* raw = action.get();
    EXPECT_EQ(BetterDelegate::RegisteredCount(), 1u);
    action->Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(BetterDelegate::DelegateAction<>::IdleCount(), 1u);
    action->Invoke();  // idle: its callback is gone, and it is not pooled twice
    EXPECT_EQ(BetterDelegate::DelegateAction<>::IdleCount(), 1u);
    // Gives up the test's share; the pool holds the idle action on its own.
    action.reset();

    // Adding 10 makes a run of this callback easy to see: calls would become 11 instead of staying
    // 1.
    auto reused = BetterDelegate::GetAction(DelegateCallback<>([&] { calls += 10; }));
    EXPECT_EQ(reused.get(), raw);
    // A reused action is not registered a second time.
    EXPECT_EQ(BetterDelegate::RegisteredCount(), 1u);
    reused->Release();  // back without running
    EXPECT_EQ(calls, 1);
}

TEST_F(ContainersTest, ActionsCarryUpToThreeArgumentsAndCheckTheCallbacksShape) {
    std::string seen;
    // Here the arguments are stored with the action, and Invoke without arguments passes them on.
    auto stored = BetterDelegate::GetAction(
        DelegateCallback<int, std::string, char>(
            [&](int n, std::string s, char c) { seen = std::to_string(n) + s + c; }),
        4, std::string("x"), '!');
    EXPECT_EQ(stored->mArg2(), "x");
    // The accessor gives a reference, so a stored argument can be changed before the run: 4
    // becomes 5 and the result is "5x!".
    stored->mArg1() = 5;
    stored->Invoke();
    EXPECT_EQ(seen, "5x!");

    // Wrapped in std::any, the callback's type is hidden at compile time, so it can only be
    // compared with the arguments when Invoke is called.
    auto untyped = BetterDelegate::GetAction(
        std::any(DelegateCallback<int>([&](int n) { seen = std::to_string(n); })));
    untyped->Invoke(12);
    EXPECT_EQ(seen, "12");
    // The wrong shape is not run: the signature error names the callback and the arguments.
    auto wrong =
        BetterDelegate::GetAction(std::any(DelegateCallback<int>([&](int) { seen = "ran"; })));
    // A float and a double do not fit a callback that takes one int. Nothing is converted, so seen
    // keeps "12" from the call before.
    wrong->Invoke(1.5f, 2.0);
    EXPECT_EQ(seen, "12");
    EXPECT_TRUE(log().Contains(
        "std::function<void (int)> signature not match!2 params are : float, double"))
        << testing::PrintToString(log().Messages());
}

TEST_F(ContainersTest, TheActionPoolKeepsAtMostAHundredIdleActions) {
    std::vector<std::shared_ptr<BetterDelegate::DelegateAction<>>> actions;
    // All 150 are held at the same time, so none can be a reused one.
    for (int i = 0; i < 150; ++i)
        actions.push_back(BetterDelegate::GetAction(DelegateCallback<>([] {})));
    for (auto& action : actions)
        action->Invoke();
    EXPECT_EQ(BetterDelegate::DelegateAction<>::IdleCount(), 100u);
    // The registered count covers the actions that were created, not just the idle ones, so it
    // stays at 150 while only 100 are kept.
    EXPECT_EQ(BetterDelegate::RegisteredCount(), 150u);
    // The vector still holds the actions at this point; the clean-up empties the pool and the
    // register all the same.
    BetterDelegate::Cleanup();
    EXPECT_EQ(BetterDelegate::DelegateAction<>::IdleCount(), 0u);
    EXPECT_EQ(BetterDelegate::RegisteredCount(), 0u);
}

// --- the string builder ------------------------------------------------------------------------

TEST_F(ContainersTest, AppendFormatReplacesOnlyTheThreeNumberedPatterns) {
    BetterStringBuilder sb(16, 4, BetterStringBuilderBufferType::LocalOnly);
    // Three values are given, so "{3}" has none and stays as text, as do "{x}" and the single
    // brace at the end.
    sb.AppendFormat("{0}+{1}={2} {3} {x} {", 2, 3, std::string("five"));
    EXPECT_EQ(sb.view(), "2+3=five {3} {x} {");
    // A pattern may come in any order and more than once: "{1}" is -7 and "{0}" is 'a', which
    // gives "-7a-7".
    sb.Clear().AppendFormat("{1}{0}{1}", 'a', -7);
    EXPECT_EQ(sb.view(), "-7a-7");
    sb.Clear().AppendFormat("{0}", std::string_view("only"));
    EXPECT_EQ(sb.view(), "only");
}

TEST_F(ContainersTest, NumbersAreWrittenDigitByDigit) {
    BetterStringBuilder sb;
    // These are the edges: zero still needs a digit, the smallest signed value has no positive
    // counterpart to negate it to, and the largest unsigned value does not fit a signed type.
    sb.Append(0).Append(' ').Append(-42).Append(' ').Append(INT64_MIN).Append(' ').Append(
        std::uint64_t{18446744073709551615u});
    EXPECT_EQ(sb.view(), "0 -42 -9223372036854775808 18446744073709551615");
    // The second argument is the number of decimals. 0.5 is filled up to "0.500", 2.999 carries
    // into the whole part and gives "3.00", and with 0 decimals the point is left out.
    sb.Clear()
        .Append(3.14159, 2)
        .Append(' ')
        .Append(-0.5f, 3)
        .Append(' ')
        .Append(2.999, 2)
        .Append(' ')
        .Append(7.25, 0);
    EXPECT_EQ(sb.view(), "3.14 -0.500 3.00 7");
    // The text starts as "True1.0"; 12.5 goes to the front, and index 4 is then the place right
    // after it, where -3 goes.
    sb.Clear().Append(true).Append(1.0, 1).Insert(0, 12.5, 1).Insert(4, -3);
    EXPECT_EQ(sb.view(), "12.5-3True1.0");
}

TEST_F(ContainersTest, EditsWrapShiftAndCompare) {
    BetterStringBuilder sb;
    sb.Append("abcdef");
    // Reverses the range in place, both ends included: indexes 1 to 4 turn "bcde" into "edcb".
    EXPECT_EQ(sb.Wrap(1, 4).view(), "aedcbf");
    sb.Clear().Append("abcdef");
    // Rotates the range to the right, so the last two characters come to the front. A negative
    // count rotates to the left and undoes it.
    EXPECT_EQ(sb.LoopShift(0, 5, 2).view(), "efabcd");
    EXPECT_EQ(sb.LoopShift(0, 5, -2).view(), "abcdef");
    // Only the range moves: "bcd" becomes "dbc" while "a" and "ef" stay.
    EXPECT_EQ(sb.LoopShift(1, 3, 1).view(), "adbcef");
    EXPECT_EQ(sb.Replace("bc", "XYZ").view(), "adXYZef");
    // The second argument of Remove is a length, unlike the end index of Wrap: two characters,
    // "ad", are taken away.
    EXPECT_EQ(sb.Replace('Z', 'z').Remove(0, 2).view(), "XYzef");
    EXPECT_EQ(sb.ToUpper().view(), "XYZEF");
    EXPECT_TRUE(sb.PartEquals(1, 2, "YZ"));
    // The text has five characters, so this range runs past its end. The comparison answers false,
    // while Remove and Wrap throw for such a range.
    EXPECT_FALSE(sb.PartEquals(4, 5, "F"));
    EXPECT_TRUE(sb.Equals("XYZEF"));
    EXPECT_EQ(sb[0], 'X');
    EXPECT_THROW(sb.Remove(3, 9), engine::IndexOutOfRangeException);
    EXPECT_THROW(sb.Wrap(2, 9), engine::IndexOutOfRangeException);
    char out[3] = {};
    // Copies three characters from index 2 and adds no terminator, so the string below is built
    // with an explicit length.
    sb.CopyTo(2, out, 0, 3);
    EXPECT_EQ(std::string(out, 3), "ZEF");
}

TEST_F(ContainersTest, ToStringHandsBackTheStoredStringForTheSameContent) {
    BetterStringBuilder local(16, 0, BetterStringBuilderBufferType::LocalOnly);
    local.Append("score ").Append(10);
    const auto first = local.ToString();
    local.Clear().Append("score ").Append(10);
    EXPECT_EQ(local.ToString(), first);  // the same string, not an equal copy
    // Both calls asked for the same text, so it was stored just once.
    EXPECT_EQ(local.BufferSize(), 1);
    EXPECT_EQ(*local.ToString(0, 5), "score");
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), -1);  // no builder asked for it yet
    local.Clear();
    // An empty builder gives an empty string, not a null pointer.
    EXPECT_EQ(*local.ToString(), "");
    local.ClearBuffer();
    EXPECT_EQ(local.BufferSize(), 0);

    // Shared strings reach across builders.
    BetterStringBuilder a(16, 1, BetterStringBuilderBufferType::GlobalOnly);
    BetterStringBuilder b(16, 1, BetterStringBuilderBufferType::None);
    a.Append("shared");
    b.Append("shared");
    // Compares pointers. The second builder has the type None and still hands back the shared
    // string, of which there is only one.
    EXPECT_EQ(a.ToString(), b.ToString());
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 1);

    // Both: the local list first, the shared list once the local one is full.
    BetterStringBuilder both(16, 8, BetterStringBuilderBufferType::Both);
    both.Append("shared");
    EXPECT_EQ(both.ToString(), a.ToString());
    // The text was found in the shared list, so it was not stored locally as well.
    EXPECT_EQ(both.BufferSize(), 0);

    BetterStringBuilder::Cleanup();
    // A size of -1 means that there is no shared list, while 0 means one that is empty.
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), -1);
    BetterStringBuilder c(16, 1, BetterStringBuilderBufferType::GlobalOnly);
    // Creating a builder that uses the shared list is enough to make it; no string has to be asked
    // for.
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 0);
}

TEST_F(ContainersTest, AFullListStoresNothingMore) {
    BetterStringBuilder sb(16, 4, BetterStringBuilderBufferType::Both);
    // A thousand different texts, "0" to "999", fill the local list to its limit.
    for (int i = 0; i < 1000; ++i)
        sb.Clear().Append(i).ToString();
    EXPECT_EQ(sb.BufferSize(), 1000);
    // The list exists because this builder may use it, but it stays empty as long as the local one
    // has room.
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 0);
    sb.Clear().Append("overflow");
    const auto shared = sb.ToString();
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 1);  // the local list is full

    BetterStringBuilder only(16, 4, BetterStringBuilderBufferType::LocalOnly);
    // One round more than fits: the last text, "1000", finds the list full and is not kept.
    for (int i = 0; i < 1001; ++i)
        only.Clear().Append(i).ToString();
    EXPECT_EQ(only.BufferSize(), 1000);
    only.Clear().Append(1000);
    // Both results live until the comparison is done, so two separate strings cannot share an
    // address by chance.
    EXPECT_NE(only.ToString(), only.ToString());  // not stored: a new string each time
}

// --- value boxes -------------------------------------------------------------------------------

TEST_F(ContainersTest, ValueObjectsBoxValuesAndGoBackToTheirPools) {
    ValueObject::Boxed box = ValueObject::Get(std::any(42));
    // The type comes from the content of the std::any at run time.
    EXPECT_EQ(box->ValueType(), typeid(int));
    EXPECT_EQ(std::any_cast<int>(box->ToObject()), 42);
    auto* raw = box.get();

    // Unwrapping also gives the box back, which is why one is idle right after. The test still
    // holds its pointer, so releasing again below is possible and must not pool the box twice.
    std::any plain = ValueObject::ToObject(std::any(box));
    EXPECT_EQ(std::any_cast<int>(plain), 42);
    EXPECT_EQ(ValueObject::IdleCount(), 1u);
    // The holder for the int has a pool of its own, by type, besides the pool of boxes.
    EXPECT_EQ(ObjPool<ValueObject::TypeObj<int>>::IdleCount(), 1u);
    box->Release();  // once only
    EXPECT_EQ(ValueObject::IdleCount(), 1u);
    box.reset();

    ValueObject::Boxed again = ValueObject::Get(std::any(TimeSpan(5)));
    // The box that held an int now holds a TimeSpan, so boxes are reused across value types.
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(std::any_cast<TimeSpan>(again->ToObject()), TimeSpan(5));

    // Objects that are no values pass through TryGet and ToObject unchanged; Get refuses them.
    const std::any text = std::string("not a value");
    EXPECT_EQ(std::any_cast<std::string>(ValueObject::TryGet(text)), "not a value");
    EXPECT_EQ(std::any_cast<std::string>(ValueObject::ToObject(text)), "not a value");
    EXPECT_THROW(ValueObject::Get(text), engine::ArgumentException);
    // A Guid counts as a value, so TryGet must wrap it. The cast throws if the result is anything
    // other than a box.
    EXPECT_NO_THROW(std::any_cast<ValueObject::Boxed>(ValueObject::TryGet(std::any(Guid{}))));
}

// --- the pooled list ---------------------------------------------------------------------------

TEST_F(ContainersTest, TheLinkedListTakesItsNodesFromAPool) {
    BetterLinkedList<int> list;
    // The node is kept as the anchor for AddAfter. The list grows as 2, then 1 2, then 1 2 4, and
    // the 3 goes in before the 4.
    auto* two = list.AddLast(2);
    list.AddFirst(1);
    list.AddAfter(two, 4);
    list.AddBefore(list.FindLast(4), 3);
    std::vector<int> values(list.begin(), list.end());
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_TRUE(list.Contains(3));
    EXPECT_TRUE(list.Remove(3));
    // A value that is not in the list gives false and changes nothing.
    EXPECT_FALSE(list.Remove(9));
    list.RemoveFirst();
    list.RemoveLast();
    EXPECT_EQ(list.First()->Value(), 2);
    // After 3, the first and the last are gone only 2 is left, and a single node is both ends of
    // the list.
    EXPECT_EQ(list.First(), list.Last());
    // The three removed nodes wait in the pool, which exists per node type.
    EXPECT_EQ(ObjPool<BetterLinkedListNode<int>>::IdleCount(), 3u);
    list.AddLast(5);
    EXPECT_EQ(ObjPool<BetterLinkedListNode<int>>::IdleCount(), 2u);  // reused
    BetterLinkedList<int> other;
    // A node belongs to one list; using it as an anchor in another is refused, since linking there
    // would damage both.
    EXPECT_THROW(other.AddAfter(list.First(), 1), engine::InvalidOperationException);
    list.Clear();
    EXPECT_THROW(list.RemoveFirst(), engine::InvalidOperationException);
}

// --- housekeeping ------------------------------------------------------------------------------

TEST(HelperNames, AssemblyPartsAreDroppedFromTypeNames) {
    // The parts are removed at every depth, inside the brackets and behind them, while the generic
    // mark and the brackets remain.
    EXPECT_EQ(Helper::HandleTypeFullName(
                  "System.Action`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
                  "PublicKeyToken=b77a5c561934e089]], mscorlib, Version=4.0.0.0"),
              "System.Action`1[[System.Int32]]");
    EXPECT_EQ(Helper::HandleTypeFullName("Game.Foo, Assembly-CSharp"), "Game.Foo");
    // Nothing but a part to be dropped leaves an empty name.
    EXPECT_EQ(Helper::HandleTypeFullName("PublicKeyToken=null"), "");
}

TEST_F(ContainersTest, EverySceneLoadEmptiesThePools) {
    // Sets up the helper that listens for scene loads; the fixture alone doesn't do that.
    Helper::Startup();
    // Each kind of pool gets something first, so that the zeros below prove a clean-up.
    ObjPool<Widget>::Release(ObjPool<Widget>::Get());
    BetterDelegate::GetAction(DelegateCallback<>([] {}))->Invoke();
    ValueObject::Get(std::any(1.5))->Release();
    BetterStringBuilder sb(16, 1, BetterStringBuilderBufferType::GlobalOnly);
    sb.Append("kept").ToString();

    engine::Scene* scene = engine::SceneManager::CreateScene("Lobby");
    // The event is raised by hand, since the pools react to the event and no real scene has to be
    // loaded.
    engine::SceneManager::sceneLoaded().Invoke(scene, engine::LoadSceneMode::Single);
    EXPECT_EQ(ObjPool<Widget>::IdleCount(), 0u);
    EXPECT_EQ(BetterDelegate::DelegateAction<>::IdleCount(), 0u);
    EXPECT_EQ(BetterDelegate::RegisteredCount(), 0u);
    EXPECT_EQ(ValueObject::IdleCount(), 0u);
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), -1);

    // Once the helper is gone, scene loads leave the pools alone.
    CustomDataStructHelper::Instance().DestroySelf();
    // Lets a frame pass so that the destruction has taken effect before the event is raised again.
    Step();
    ObjPool<Widget>::Release(ObjPool<Widget>::Get());
    engine::SceneManager::sceneLoaded().Invoke(scene, engine::LoadSceneMode::Additive);
    // The released widget is still idle, which shows that no listener was left behind.
    EXPECT_EQ(ObjPool<Widget>::IdleCount(), 1u);
}

}  // namespace
