#pragma once
// Every HUD screen file ever asked for, read once and kept by its name (exact text) with its
// element tree. A file that cannot be read gives no screen and is not kept, so that a later
// request tries it again. Game thread only.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ui/HudElement.h"
#include "ui/HudScreenParser.h"

struct HudContext;

class HudScreenCache {
public:
    explicit HudScreenCache(const HudContext& context);
    ~HudScreenCache();
    HudScreenCache(const HudScreenCache&) = delete;
    HudScreenCache& operator=(const HudScreenCache&) = delete;

    // The root element of the file, loaded on the first request; null for an empty name or a
    // file that cannot be loaded, whose cause then goes to whyNot when given. Never throws.
    HudElement* GetScreen(const std::string& fileName, std::string* whyNot = nullptr);
    // Every cached screen learns that the window changed size.
    void OnResize();

    const HudContext& GetContext() const { return context_; }

    // Reads the root of a file into a tree of its own (a list's child file); throws ZelError
    // when the file cannot be opened. Null when the root section gives no element.
    std::unique_ptr<HudElement> ReadTree(const std::string& fileName,
                                         HudScreenParser::Chain& chain);

private:
    const HudContext& context_;
    std::map<std::string, std::unique_ptr<HudElement>> screens_;
    std::set<std::string> loading_;  // files whose request is under way
};
