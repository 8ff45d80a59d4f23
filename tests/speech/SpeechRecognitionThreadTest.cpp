// The recognition thread against the main thread's calls: microphone on and off, the request
// for the next phrase, messages taken as they are posted, and a disconnect while listening.
// Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/speech/PocketSphinxEngine.h"
#include "platform/speech/WavFileSource.h"
#include "tests/speech/SpeechFixtures.h"
#include "tests/support/ScopedTempDir.h"

namespace fs = std::filesystem;
using platform::PocketSphinxEngine;
using platform::SmMessage;
using namespace std::chrono_literals;

TEST(SpeechRecognitionThread, PostsEachPhraseHeardWhileTheMainThreadSwitchesTheMicrophone) {
    const testsupport::ScopedTempDir temp("speech-thread");
    const fs::path folder = temp.Path();
    const std::string wav = speechtest::SpeakToWav("bravo, hit the dirt", folder / "o.wav");
    ASSERT_FALSE(wav.empty());
    std::ofstream(folder / "orders.gram")
        << "#JSGF V1.0;\ngrammar orders;\npublic <order> = (Alpha:character_id | "
           "Bravo:character_id) (stand:stance_command | hit_the_dirt:stance_command);\n";

    speechtest::Notifications notes;
    PocketSphinxEngine engine(PocketSphinxEngine::kModelFolder,
                              std::make_unique<platform::WavFileSource>(wav));
    ASSERT_EQ(engine.SmOpen(), 0);
    ASSERT_EQ(engine.SmDefineGrammar("orders", (folder / "orders.gram").string()), 0);
    ASSERT_EQ(engine.SmEnableVocab("orders"), 0);
    ASSERT_EQ(engine.SmConnect("Ostravane", 1, 0, notes.Poster(), 64180), 0);
    SmMessage message;
    ASSERT_EQ(engine.SmReceiveMsg(*notes.Next(5s), message), 0);
    EXPECT_EQ(message.type, platform::SpeechEngine::kConnectReply);

    // Twice: each push to talk replays the file and gives one phrase.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(engine.SmMicOn(), 0);
        ASSERT_EQ(engine.SmRecognizeNextWord(), 0);
        const std::optional<int64_t> note = notes.Next(20s);
        ASSERT_TRUE(note) << "round " << round;
        ASSERT_EQ(engine.SmReceiveMsg(*note, message), 0);
        EXPECT_EQ(engine.SmReceiveMsg(*note, message), PocketSphinxEngine::kNoSuchMessage);
        EXPECT_EQ(message.type, platform::SpeechEngine::kRecognizedPhrase);
        EXPECT_EQ(message.firmWords, (std::vector<std::string>{"Bravo", "hit_the_dirt"}));
        ASSERT_EQ(engine.SmMicOff(), 0);
    }
    // Let go while the thread decodes, then disconnect while it listens again.
    ASSERT_EQ(engine.SmMicOn(), 0);
    ASSERT_EQ(engine.SmRecognizeNextWord(), 0);
    ASSERT_EQ(engine.SmMicOff(), 0);
    ASSERT_EQ(engine.SmMicOn(), 0);
    EXPECT_EQ(engine.SmMicOn(), platform::SpeechEngine::kMicAlreadyOn);
    EXPECT_EQ(engine.SmDisconnect(), 0);
    EXPECT_EQ(engine.SmClose(), 0);
}
