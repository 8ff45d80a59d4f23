#pragma once
// A game in a scratch working directory for the description tests: each test writes the ".ROF"
// texts (and model rooms) it needs and reads them through the game's description cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "actors/ObjDesc.h"
#include "frame/Game.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"

class DescFixture : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        roomfix::WriteTextFile("Preferences.ini", "[AI]\nDLL=no_ai_here.so\n");
        game_ = std::make_unique<Game>();
    }

    // Writes the text as the file `name` and asks the cache for the name.
    ObjDesc* Load(const std::string& name, const std::string& text) {
        roomfix::WriteTextFile(name, text);
        return game_->Assets().GetDescription(name);
    }

    // The same, checked to be of the kind T.
    template <class T>
    T& LoadAs(const std::string& name, const std::string& text) {
        ObjDesc* desc = Load(name, text);
        EXPECT_NE(dynamic_cast<T*>(desc), nullptr) << name;
        if (dynamic_cast<T*>(desc) == nullptr)
            throw std::runtime_error("not the expected kind: " + name);
        return static_cast<T&>(*desc);
    }

    testsupport::ScopedWorkDir dir_{"descriptions"};
    std::unique_ptr<Game> game_;
};
