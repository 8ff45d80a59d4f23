/*
 * Guards a marker list that exists only between the first Add and the next Clear, so a null
 * pointer means empty. Each method holds the mutex while it touches the list.
 */
#include "world/MarkerSlot.h"

#include "world/DrawableList.h"

MarkerSlot::MarkerSlot() = default;
MarkerSlot::~MarkerSlot() = default;

void MarkerSlot::Add(std::unique_ptr<Drawable> marker) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!list_) {
        list_ = std::make_unique<DrawableList>();
    }
    list_->Append(std::move(marker));
}

void MarkerSlot::Draw(Renderer& renderer) {
    std::lock_guard<std::mutex> guard(lock_);
    if (list_) {
        list_->Draw(renderer);
    }
}

void MarkerSlot::Clear() {
    // Declared outside the locked block, so the markers are deleted after the mutex is released.
    std::unique_ptr<DrawableList> detached;
    {
        std::lock_guard<std::mutex> guard(lock_);
        detached = std::move(list_);
    }
}

bool MarkerSlot::Empty() const {
    std::lock_guard<std::mutex> guard(lock_);
    return !list_;
}

int MarkerSlot::Count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return list_ ? list_->Size() : 0;
}
