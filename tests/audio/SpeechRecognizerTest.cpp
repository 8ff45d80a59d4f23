/*
 * Runs SpeechRecognizer against a scripted engine and checks what comes out: lines shown to the
 * player, voice messages sent to the game and calls made on the engine. A test stores a message
 * under an id and passes the id to OnEngineMessage, which fetches the message through
 * SmReceiveMsg. Make builds a fresh engine and recognizer, but collected lines and messages stay,
 * so tests that loop look at the last line. Further tests cover which grammar files reach the
 * engine and what push-to-talk does to the CD volume and the audio device.
 */
#include "sound/SpeechRecognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/CAIGameMessages.h"
#include "platform/audio/WavEncoder.h"
#include "platform/speech/GrammarFile.h"
#include "platform/speech/NoSpeechEngine.h"
#include "sound/SoundManager.h"
#include "tests/audio/AudioFixtures.h"
#include "tests/support/ScopedTempDir.h"

using platform::SmAnnotation;
using platform::SmMessage;
using platform::SpeechEngine;

namespace {

// A scripted engine: answers from its fields, records the calls that change its state.
class FakeEngine : public SpeechEngine {
public:
    int SmApiVersionCheck(const std::string&) override { return 0; }
    int SmOpen() override { return 0; }
    // The recognizer's constructor already gets here, which is why a test finds this entry at the
    // front of calls right after Make.
    int SmConnect(const std::string& name, int, int, Poster, int id) override {
        calls.push_back("connect " + name + " " + std::to_string(id));
        return 0;
    }
    int SmDisconnect() override { return 0; }
    int SmClose() override { return 0; }
    int SmQueryVocabs(std::vector<std::string>& reply) override {
        reply = vocabs;
        return 0;
    }
    int SmGetVocabList(const std::vector<std::string>& reply,
                       std::vector<std::string>& names) override {
        // Names pass through unchanged, so vocabs decides what the recognizer takes as already
        // defined, letter case included.
        names = reply;
        return 0;
    }
    int SmDefineGrammar(const std::string& name, const std::string& file) override {
        calls.push_back("define " + name);
        definedFile = file;
        return 0;
    }
    int SmEnableVocab(const std::string& name) override {
        calls.push_back("enable " + name);
        return 0;
    }
    int SmDisableVocab(const std::string&) override { return 0; }
    // Copies the message and leaves it in the map, so an id can be received again. An id with no
    // entry answers 2, which the recognizer reports as a failed receive.
    int SmReceiveMsg(int64_t id, SmMessage& message) override {
        auto found = messages.find(id);
        if (found == messages.end())
            return 2;
        message = found->second;
        return 0;
    }
    int SmRecognizeNextWord() override {
        calls.push_back("next");
        return 0;
    }
    int SmMicOn() override {
        calls.push_back("mic on");
        return 0;
    }
    int SmMicOff() override {
        calls.push_back("mic off");
        return 0;
    }
    // The answer steers MicOn: with 171 listening starts at once, with 0 it waits for the focus
    // message.
    int SmRequestFocus() override { return focus; }
    std::string SmReturnRcDescription(int rc) override {
        return "description " + std::to_string(rc);
    }

    std::vector<std::string> vocabs;
    std::map<int64_t, SmMessage> messages;
    // Order matters: tests check the last entry or the whole sequence. Calls such as
    // SmDisableVocab and SmRequestFocus leave no entry, so an empty list doesn't mean the engine
    // was untouched.
    std::vector<std::string> calls;
    std::string definedFile;
    int focus = 0;
};

class SpeechRecognizerTest : public ::testing::Test {
protected:
    // Replaces the recognizer of an earlier call, so a reference returned before must not be used
    // afterwards.
    SpeechRecognizer& Make(SoundManager* sounds = nullptr) {
        auto engine = std::make_unique<FakeEngine>();
        // Taken before the move below: the recognizer owns the engine, and tests script it through
        // this plain pointer.
        engine_ = engine.get();
        SpeechRecognizer::Host host;
        host.show = [this](const std::string& text) { lines_.push_back(text); };
        host.send = [this](std::unique_ptr<CAIVoiceMessage> message) {
            sent_.push_back(std::move(message));
        };
        host.gameTime = [] { return 1234u; };
        host.playerId = [] { return 42; };
        host.sounds = [sounds] { return sounds; };
        recognizer_ = std::make_unique<SpeechRecognizer>(std::move(host), std::move(engine));
        return *recognizer_;
    }
    SmMessage Phrase(std::vector<std::string> words, std::vector<SmAnnotation> notes = {}) {
        SmMessage message;
        message.type = SpeechEngine::kRecognizedPhrase;
        message.firmWords = std::move(words);
        message.annotations = std::move(notes);
        // A nonzero code says there are no annotations to read; the recognizer must still accept
        // the words.
        message.annotationsRc = message.annotations.empty() ? 1 : 0;
        return message;
    }

    FakeEngine* engine_ = nullptr;
    std::vector<std::string> lines_;
    std::vector<std::unique_ptr<CAIVoiceMessage>> sent_;
    // Declared last and so destroyed first, while the lines and messages its callbacks append to
    // still exist.
    std::unique_ptr<SpeechRecognizer> recognizer_;
};

TEST_F(SpeechRecognizerTest, PhrasesBecomeVoiceMessagesWithTheirHudLine) {
    SpeechRecognizer& recognizer = Make();
    EXPECT_EQ(engine_->calls.front(), "connect Ostravane 64180");
    engine_->messages[1].type = SpeechEngine::kConnectReply;
    engine_->messages[2] = Phrase({"alpha", "move", "cover"});
    // One note per word, in order: the first, of kind 4, carries a text, the second, of kind 2,
    // the number 3.
    engine_->messages[3] = Phrase({"bravo", "three"}, {{4, 0, "character_id"}, {2, 3, ""}});
    engine_->messages[4] = Phrase({"charlie"});
    engine_->messages[4].phraseState = 2;
    engine_->messages[5] = Phrase({});
    engine_->messages[6] = Phrase({"delta", "hit", "dirt"}, {{4, 0, "character_id"}});

    recognizer.OnEngineMessage(1);
    EXPECT_EQ(lines_.back(), "Connected to engine.");
    EXPECT_TRUE(recognizer.Connected());

    recognizer.OnEngineMessage(2);
    EXPECT_EQ(lines_.back(), "Phrase: < alpha move cover>");
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0]->GetWordCount(), 3);
    EXPECT_EQ(sent_[0]->GetSpeakerID(), 42);
    EXPECT_EQ(sent_[0]->GetTime(), 1234u);
    EXPECT_FALSE(sent_[0]->IsUncertain());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sent_[0]->GetItem(i).GetKind(), VoiceWord::kNoAnnotation);
    EXPECT_EQ(sent_[0]->GetItem(1).GetWord(), "move");
    // The recognizer asks for the next phrase itself once it has handled this one; failed messages
    // must not lead to this call.
    EXPECT_EQ(engine_->calls.back(), "next");

    recognizer.OnEngineMessage(3);
    // Each word is led by a space; an annotated one adds a colon, its note and one more space,
    // hence the double space between the two.
    EXPECT_EQ(lines_.back(), "Phrase: < bravo:character_id  three:3 >");
    EXPECT_EQ(sent_[1]->GetItem(0).GetAnnotation(), "character_id");
    EXPECT_EQ(sent_[1]->GetItem(0).GetKind(), VoiceWord::kTextAnnotation);
    EXPECT_EQ(sent_[1]->GetItem(1).GetNumber(), 3);
    EXPECT_EQ(sent_[1]->GetItem(1).GetKind(), VoiceWord::kNumberAnnotation);

    recognizer.OnEngineMessage(4);
    EXPECT_EQ(lines_.back(), "Phrase: <?? charlie>");
    EXPECT_TRUE(sent_[2]->IsUncertain());

    recognizer.OnEngineMessage(5);
    EXPECT_EQ(lines_.back(), "Phrase: <>");
    EXPECT_EQ(sent_[3]->GetWordCount(), 0);

    // Fewer annotations than words: the rest have none.
    recognizer.OnEngineMessage(6);
    EXPECT_EQ(sent_[4]->GetItem(2).GetKind(), VoiceWord::kNoAnnotation);
    EXPECT_EQ(lines_.back(), "Phrase: < delta:character_id  hit dirt>");
}

TEST_F(SpeechRecognizerTest, FailuresAreReportedAndNothingIsSent) {
    SpeechRecognizer& recognizer = Make();
    engine_->messages[1] = Phrase({"alpha"});
    // A phrase can fail in two places: here the message itself carries the error, in the next one
    // its words can't be fetched.
    engine_->messages[1].rc = 7;
    engine_->messages[2] = Phrase({"alpha"});
    engine_->messages[2].firmWordsRc = 8;
    // The type is unknown, so its number is reported in place of an error code.
    engine_->messages[3].type = 999999;
    engine_->messages[4].type = SpeechEngine::kEngineError;
    engine_->messages[4].rc = 12;
    engine_->messages[4].severity = 2;
    recognizer.OnEngineMessage(1);
    EXPECT_EQ(lines_.back(), "Error on SM_RECOGNIZED_PHRASE: rc=7: description 7");
    recognizer.OnEngineMessage(2);
    EXPECT_EQ(lines_.back(), "Error on SmGetFirmWords: rc=8: description 8");
    recognizer.OnEngineMessage(3);
    EXPECT_EQ(lines_.back(),
              "*** Received unexpected SM message ***: rc=999999: description 999999");
    recognizer.OnEngineMessage(4);
    EXPECT_EQ(lines_.back(), "*** SM_ENGINE_ERROR ***: rc=12: description 12");
    recognizer.OnEngineMessage(77);  // nothing to receive: reported and dropped
    EXPECT_EQ(lines_.back(), "Error on SmReceiveMsg: rc=2: description 2");
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(std::count(engine_->calls.begin(), engine_->calls.end(), "next"), 0);

    // The 400 characters are cut to 255, and the shortened line is still shown.
    recognizer.Report("%s", std::string(400, 'x').c_str());
    EXPECT_EQ(lines_.back().size(), 255u);
}

TEST_F(SpeechRecognizerTest, GrammarIsDefinedUnlessTheEngineListsExactlyItsName) {
    struct Case {
        std::vector<std::string> listed;
        bool defined;
    };
    // The engine's list is compared with letter case: orders is found and not defined again, while
    // Orders counts as another vocabulary.
    const Case cases[] = {{{}, true}, {{"orders"}, false}, {{"Orders"}, true}};
    const testsupport::ScopedTempDir folder("audio");
    std::filesystem::create_directories(folder.Path() + "/speech");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // recognizer looks for it.
    std::ofstream(folder.Path() + "/speech/Orders.JSGF") << "#JSGF V1.0;\n";
    for (const Case& c : cases) {
        SpeechRecognizer& recognizer = Make();
        engine_->vocabs = c.listed;
        EXPECT_EQ(recognizer.LoadGrammar(folder.Path() + "/speech/Orders.JSGF"), 0);
        // The name is the file's stem in lower case, so Orders.JSGF becomes orders.
        EXPECT_EQ(recognizer.VocabularyName(), "orders");
        EXPECT_EQ(lines_.back(), "Speech grammar orders loaded.");
        // Make built a new engine for this case, so a define from an earlier case can't be found
        // here.
        const bool defined = std::find(engine_->calls.begin(), engine_->calls.end(),
                                       "define orders") != engine_->calls.end();
        EXPECT_EQ(defined, c.defined);
        EXPECT_EQ(engine_->calls.back(), "enable orders");
    }
}

TEST_F(SpeechRecognizerTest, TheGrammarIsADataFileNamedInAnyCaseWithEitherSeparator) {
    const testsupport::ScopedTempDir folder("audio");
    std::filesystem::create_directories(folder.Path() + "/Grammars");
    const std::string file = folder.Path() + "/Grammars/Squad.gram";
    std::ofstream(file) << "#JSGF V1.0;\n";
    // The first path is wrong in letter case, the second in its separators too; both must lead to
    // the same file.
    for (const std::string& named :
         {folder.Path() + "/grammars/SQUAD.GRAM", folder.Path() + "\\GRAMMARS\\squad.gram"}) {
        SCOPED_TRACE(named);
        SpeechRecognizer& recognizer = Make();
        EXPECT_EQ(recognizer.LoadGrammar(named), 0);
        EXPECT_EQ(recognizer.VocabularyName(), "squad") << "no folder in the vocabulary's name";
        // The engine gets the path as it is spelled on disk, since the requested spelling would
        // not open on a case-sensitive file system.
        EXPECT_EQ(engine_->definedFile, file);
        EXPECT_EQ(recognizer.GrammarFile(), file);
    }
}

TEST_F(SpeechRecognizerTest, AGrammarThatIsNoFileOfAGrammarsSizeIsNotGivenToTheEngine) {
    const testsupport::ScopedTempDir folder("audio");
    const std::string big = folder.Path() + "/big.gram";
    std::ofstream(big) << "#JSGF V1.0;\n";
    // Extends the file to one byte over the limit; its start is still that of a grammar, so the
    // size alone decides.
    std::filesystem::resize_file(big, platform::kMaxGrammarFileBytes + 1);
    const std::string zero = folder.Path() + "/zero.gram";
    // Reading this device would never reach an end, so the refusal has to come from its type.
    std::filesystem::create_symlink("/dev/zero", zero);
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {folder.Path(), "it is not a regular file"},
        {zero, "it is not a regular file"},
        {big, "it is larger than 4 MiB"},
        {folder.Path() + "/missing.gram", "there is no such file"},
    };
    for (const auto& c : cases) {
        SpeechRecognizer& recognizer = Make();
        EXPECT_EQ(recognizer.LoadGrammar(c.path), SpeechEngine::kGrammarFileRefused);
        EXPECT_EQ(lines_.back(), "Speech grammar " + c.path + " can't be loaded: " + c.why + ".");
        // A define entry would carry the file's stem, such as big for big.gram; a refused file
        // must stop the load before that call.
        EXPECT_EQ(std::count(engine_->calls.begin(), engine_->calls.end(),
                             "define " + std::filesystem::path(c.path).stem().string()),
                  0);
        EXPECT_EQ(recognizer.VocabularyName(), "");
        EXPECT_EQ(recognizer.GrammarFile(), "");
    }
}

TEST_F(SpeechRecognizerTest, WithoutTheEngineEveryCallAnswers999) {
    // The callbacks other than show are left unset, so nothing on this path may depend on them.
    SpeechRecognizer::Host host;
    host.show = [this](const std::string& text) { lines_.push_back(text); };
    SpeechRecognizer recognizer(host, std::make_unique<platform::NoSpeechEngine>());
    EXPECT_TRUE(lines_.empty());  // opening says nothing
    EXPECT_EQ(recognizer.Open(), 999);
    // The vocabulary query comes before the look for the file, so the answer is the engine's 999
    // and not the refusal of a file this test never creates.
    EXPECT_EQ(recognizer.LoadGrammar("grammar.jsgf"), 999);
    EXPECT_EQ(lines_.back(), "Error on SmQueryVocabs: rc=999: IBM VoiceType not installed");
    EXPECT_EQ(recognizer.VocabularyName(), "");
    EXPECT_EQ(recognizer.GrammarFile(), "");
}

TEST_F(SpeechRecognizerTest, PushToTalkListensAndKeepsTheCdVolumeItFound) {
    const testsupport::ScopedTempDir folder("audio");
    std::filesystem::create_directories(folder.Path() + "/cdaudio");
    // The CD needs a track file to exist; 22050 samples in stereo are 11025 frames, half a second.
    ASSERT_TRUE(platform::WriteWav(folder.Path() + "/cdaudio/track01.wav",
                                   std::vector<int16_t>(22050, 100), 2, 22050));
    SoundManager sounds(true, 4, folder.Path(),
                        [](bool) { return std::make_unique<audiotest::FakeBackend>(); });
    sounds.PlayCdTrack(1, 0);
    sounds.SetCdVolume(100);
    SpeechRecognizer& recognizer = Make(&sounds);

    engine_->focus = 171;  // listen at once
    EXPECT_EQ(recognizer.MicOn(), 0);
    EXPECT_TRUE(recognizer.MicWanted());
    EXPECT_EQ(engine_->calls.back(), "next");
    EXPECT_EQ(lines_.back(), "Microphone on");
    // Listening lowers the CD from 100 to 20 and gives up the mixer's device; MicOff undoes both.
    EXPECT_EQ(sounds.GetCdVolume(), 20);
    EXPECT_FALSE(sounds.GetMixer().DeviceHeld());

    // The engine asks for the microphone again before the key went up: the CD stays at the
    // volume it had before the first MicOn.
    engine_->focus = 0;
    EXPECT_EQ(recognizer.MicOn(), 0);
    EXPECT_EQ(sounds.GetCdVolume(), 20);
    EXPECT_EQ(recognizer.MicOff(), 0);
    EXPECT_FALSE(recognizer.MicWanted());
    // Had the second MicOn saved the volume it found, 20 would come back here instead of 100.
    EXPECT_EQ(sounds.GetCdVolume(), 100);
    EXPECT_TRUE(sounds.GetMixer().DeviceHeld());

    // Focus answer 0: listening waits for the focus notification.
    engine_->messages[1].type = SpeechEngine::kFocusGrantedMsg;
    // Drops the entries of the first half, so the checks below see just this MicOn and its focus
    // message.
    engine_->calls.clear();
    EXPECT_EQ(recognizer.MicOn(), 0);
    EXPECT_TRUE(engine_->calls.empty());
    recognizer.OnEngineMessage(1);
    // The microphone goes on before the first word is asked for, and comparing the whole list
    // rules out a repeated request.
    EXPECT_EQ(engine_->calls, (std::vector<std::string>{"mic on", "next"}));
}

}  // namespace
