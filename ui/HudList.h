#pragma once
// An element made of child elements, each moved by its own offset. A child comes from a
// section of the same file or from the root of another HUD file; a child that cannot be made
// leaves its place empty, so that child n always pairs with offset n.
#include <memory>
#include <string>
#include <vector>

#include "core/Vertex2.h"
#include "ui/HudElement.h"

class HudScreenParser;

class HudList : public HudElement {
public:
    HudList(HudScreenParser& parser, const std::string& section);

    void Draw(Renderer& renderer, const Vertex2& offset) override;
    void OnResize() override;
    void Click(const Vertex2& position) override;
    void ScrollUp(int n) override;
    void ScrollDown(int n) override;

    std::size_t GetChildCount() const { return children_.size(); }
    HudElement* GetChild(std::size_t index) const { return children_[index].get(); }
    const Vertex2& GetOffset(std::size_t index) const { return offsets_[index]; }

private:
    std::vector<std::unique_ptr<HudElement>> children_;
    std::vector<Vertex2> offsets_;
};
