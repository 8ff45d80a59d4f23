#pragma once
// A timed action of the game: a pooled block with a due time and one operation, Execute.
// Events are posted on the real-time or the game-time queue of their EventContext; only the game
// thread executes them. `new` and `delete` of every event class go through the EventPool.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "stream/BlockObject.h"
#include "stream/EventPool.h"

class BlockReader;
class EventContext;

class Event : public BlockObject {
public:
    // Events with this type are never recorded.
    static constexpr int kUnrecordedType = kBlockUnrecordedEvent;

    ~Event() override = default;

    // Prints nothing.
    void Print(std::ostream& out) const override;
    // The due time as 4 raw bytes; a subclass writes its header before and its fields after.
    void Write(std::ostream& out) const override;
    int GetType() const override { return kUnrecordedType; }
    int GetCategory() const override { return kCategoryEvent; }

    // The action; runs on the game thread.
    virtual void Execute() {}

    int32_t GetDueTime() const { return dueTime_; }
    void SetDueTime(int32_t time) { dueTime_ = time; }
    EventContext* GetOwner() const { return owner_; }
    void SetOwner(EventContext* owner) { owner_ = owner; }

    static void* operator new(std::size_t size) { return EventPool::Alloc(size); }
    static void operator delete(void* block, std::size_t size) { EventPool::Free(block, size); }

protected:
    Event() = default;
    // Stream constructor: reads the due time.
    explicit Event(BlockReader& reader);
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

private:
    int32_t dueTime_ = 0;
    EventContext* owner_ = nullptr;
};

// Makes an event from the pool; an event class too big for the pool does not compile.
template <class T, class... Args>
std::unique_ptr<T> MakeEvent(Args&&... args) {
    static_assert(sizeof(T) <= EventPool::kMaxBlockSize, "event class too big for the EventPool");
    return std::unique_ptr<T>(new T(std::forward<Args>(args)...));
}
