// What resolving an object's id costs every event that acts on an object: the registry's
// lookup under the Game lock, beside the floor of a handle that indexes a flat slot table with
// a generation check and no lock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "actors/ObjectRegistry.h"
#include "actors/WorldObject.h"
#include "core/Location4D.h"

namespace {

void BM_RegistryFindObject(benchmark::State& state) {
    std::recursive_mutex lock;
    ObjectRegistry registry(lock);
    const auto count = static_cast<int32_t>(state.range(0));
    for (int32_t i = 0; i < count; ++i)
        registry.AddObject(nullptr, std::make_unique<WorldObject>(nullptr, Location4D(), 0, 0));
    int32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.FindObject(id));
        id = id == count ? 1 : id + 1;
    }
    registry.ClearObjects();
}
BENCHMARK(BM_RegistryFindObject)->Arg(64)->Arg(1024)->Arg(16384);

// The floor: a slot index and a generation compared with the slot's, nothing locked.
void BM_SlotHandleFloor(benchmark::State& state) {
    struct Slot {
        uint32_t generation;
        void* object;
    };
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<Slot> slots(count, Slot{1, &slots});
    std::size_t index = 0;
    for (auto _ : state) {
        const Slot& slot = slots[index];
        benchmark::DoNotOptimize(slot.generation == 1 ? slot.object : nullptr);
        index = index + 1 == count ? 0 : index + 1;
    }
}
BENCHMARK(BM_SlotHandleFloor)->Arg(64)->Arg(1024)->Arg(16384);

}  // namespace
