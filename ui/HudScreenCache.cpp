/*
 * Turns a file name into an element tree that is kept for later requests. GetScreen answers from
 * the map or marks the name as loading, lets ReadTree build the tree and stores it only on
 * success. A HudList calls both methods again while its own screen is being built, so the loading
 * set has to hold across nested calls.
 */
#include "ui/HudScreenCache.h"

#include <exception>

#include "core/FileErrorText.h"
#include "core/InputFile.h"
#include "core/ZelError.h"

HudScreenCache::HudScreenCache(const HudContext& context) : context_(context) {}

HudScreenCache::~HudScreenCache() = default;

HudElement* HudScreenCache::GetScreen(const std::string& fileName, std::string* whyNot) {
    if (fileName.empty())
        return nullptr;
    if (const auto cached = screens_.find(fileName); cached != screens_.end())
        return cached->second.get();
    // A file that lists itself, directly or through others, is not loaded again inside its
    // own load.
    if (!loading_.insert(fileName).second) {
        if (whyNot != nullptr)
            *whyNot = fileName + ": the screen lists itself";
        return nullptr;
    }
    std::unique_ptr<HudElement> root;
    std::string cause;
    try {
        // A fresh chain, so a screen requested during another's load counts its depth and elements
        // from zero.
        HudScreenParser::Chain chain;
        root = ReadTree(fileName, chain);
        if (root == nullptr)
            cause =
                fileName + ": no screen in section [" + HudScreenParser::BaseName(fileName) + "]";
    } catch (const std::exception& error) {
        // A file that cannot be read, whatever the cause, is no screen; a later request tries
        // it again.
        root.reset();
        cause = NamingFile(fileName, error.what());
    }
    // Reached after a caught failure too; a name left in the set would be refused by later
    // requests as listing itself.
    loading_.erase(fileName);
    if (root == nullptr) {
        if (whyNot != nullptr)
            *whyNot = std::move(cause);
        return nullptr;
    }
    root->OnLoaded();
    HudElement* kept = root.get();
    // Moving the owner does not move the element, so the returned pointer stays valid as long as
    // the cache keeps the screen.
    screens_[fileName] = std::move(root);
    return kept;
}

std::unique_ptr<HudElement> HudScreenCache::ReadTree(const std::string& fileName,
                                                     HudScreenParser::Chain& chain) {
    InputFile in(fileName, std::ios_base::binary, InputFile::kMaxTextBytes);
    // The parser and the stream end with this call, so elements may keep the context they get from
    // the parser, but not the parser.
    HudScreenParser parser(in, fileName, *this, chain);
    return parser.ReadElement(HudScreenParser::BaseName(fileName));
}

void HudScreenCache::OnResize() {
    for (auto& [name, root] : screens_)
        root->OnResize();
}
