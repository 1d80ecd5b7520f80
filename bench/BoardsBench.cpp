// The frame cost of a slot machine of 6 reels × 5 cells while it spins, headless (nothing is
// drawn): every reel evaluates its spin curve each frame and moves its cells, every reel
// bounces on a looping tween and every cell pulses on one. The same machine standing still is
// the baseline: the difference is what spinning costs.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "games/SlotReels.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kCell = 120;

// What a game script does to a spinning reel each frame: the spin curve gives how far the strip
// has run, and the cells wrap round the reel's height.
class ReelSpin : public engine::Component {
public:
    Brivok::CommonSlotSymbolList* reel = nullptr;
    float elapsed = 0;
    void Update() override {
        elapsed += engine::Time::deltaTime();
        const engine::AnimationCurve* curve = reel->GetCurve("spin");
        const float height = kCell * static_cast<float>(reel->GetLength());
        const float run = curve ? curve->Evaluate(std::fmod(elapsed, 1.0f)) * height : 0.0f;
        for (std::int32_t j = 0; j < reel->GetLength(); ++j) {
            Brivok::CommonSlotSymbol* cell = reel->GetItem(j);
            const float y = std::fmod(kCell * static_cast<float>(j) - run + 2 * height, height);
            cell->transform()->SetLocalPosition({0, y, 0});
        }
    }
};

// A 6 × 5 machine laid out by its generator under a curve table.
std::vector<Brivok::CommonSlotSymbolList*> BuildMachine() {
    auto* machine = engine::GameObject::CreateUI("Machine");
    machine->SetActive(false);
    auto* table = machine->AddComponent<Brivok::CommonSlotReelCurveConfig>();
    table->curveConfig = {{"spin", engine::AnimationCurve::EaseInOut(0, 0, 1, 3)}};
    auto* generator = machine->AddComponent<Brivok::SlotCommonCreator>();
    auto* reels = engine::GameObject::CreateUI("Reels");
    reels->transform()->SetParent(machine->transform());
    generator->ReelParent = reels->transform();
    auto* reel = engine::GameObject::CreateUI("Reel");
    static_cast<engine::RectTransform*>(reel->transform())->SetSizeDelta({kCell, 5 * kCell});
    generator->reelTemplate = reel->AddComponent<Brivok::CommonSlotSymbolList>();
    auto* cell = engine::GameObject::CreateUI("Cell");
    static_cast<engine::RectTransform*>(cell->transform())->SetSizeDelta({kCell, kCell});
    auto* icon = engine::GameObject::CreateUI("Icon");
    icon->transform()->SetParent(cell->transform());
    auto* symbol = cell->AddComponent<Brivok::CommonSlotSymbol>();
    symbol->imagesConfig = {{"icon", icon->AddComponent<engine::Image>()}};
    generator->symbolTemplate = symbol;
    generator->Create();
    reel->SetActive(false);
    cell->SetActive(false);
    machine->SetActive(true);
    std::vector<Brivok::CommonSlotSymbolList*> lists;
    for (int i = 0; i < reels->transform()->childCount(); ++i) {
        lists.push_back(reels->transform()
                            ->GetChild(i)
                            ->gameObject()
                            ->GetComponent<Brivok::CommonSlotSymbolList>());
    }
    return lists;
}

void BM_SlotMachineSpinning(benchmark::State& state) {
    engine::Engine engine;
    const auto reels = BuildMachine();
    for (Brivok::CommonSlotSymbolList* reel : reels) {
        reel->gameObject()->AddComponent<ReelSpin>()->reel = reel;
        engine::Tweens::LocalMove(reel->transform(),
                                  reel->transform()->localPosition() + engine::Vector3(0, -12, 0),
                                  0.25f)
            ->SetLoops(-1, engine::LoopType::Yoyo);
        for (const auto& cell : reel->list) {
            engine::Tweens::Scale(cell->GetImage("icon")->transform(), 1.1f, 0.4f)
                ->SetLoops(-1, engine::LoopType::Yoyo);
        }
    }
    engine.Step(kFrame, 10);
    for (auto _ : state)
        engine.Step(kFrame);
    state.counters["tweens"] = static_cast<double>(engine::Tweens::ActiveCount());
    state.counters["cells"] = static_cast<double>(reels.size() * reels[0]->list.size());
}

void BM_SlotMachineStill(benchmark::State& state) {
    engine::Engine engine;
    BuildMachine();
    engine::TweenManager::Current();
    engine.Step(kFrame, 10);
    for (auto _ : state)
        engine.Step(kFrame);
}

}  // namespace

BENCHMARK(BM_SlotMachineSpinning);
BENCHMARK(BM_SlotMachineStill);
BENCHMARK_MAIN();
