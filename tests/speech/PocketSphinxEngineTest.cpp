#include "platform/speech/PocketSphinxEngine.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/CAIGameMessages.h"
#include "platform/audio/WavEncoder.h"
#include "platform/speech/WavFileSource.h"
#include "sound/SpeechRecognizer.h"
#include "tests/speech/SpeechFixtures.h"
#include "tests/support/ScopedTempDir.h"
#include "tools/contentbuilder/GrammarWriter.h"
#include "tools/contentbuilder/RunFolder.h"

namespace fs = std::filesystem;
using platform::PocketSphinxEngine;
using platform::SmMessage;
using platform::SpeechEngine;
using namespace std::chrono_literals;

namespace {

// A temporary folder that the test writes its files into.
class TempFolder {
public:
    fs::path Path() const { return dir_.Path(); }
    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path file = dir_ / name;
        std::ofstream(file) << text;
        return file;
    }

private:
    testsupport::ScopedTempDir dir_{"speech"};
};

// The recogniser on an engine, its HUD lines and the voice messages it sends.
struct Client {
    std::vector<std::string> lines;
    std::vector<std::unique_ptr<CAIVoiceMessage>> sent;
    speechtest::Notifications notes;

    SpeechRecognizer::Host Host() {
        SpeechRecognizer::Host host;
        host.show = [this](const std::string& text) { lines.push_back(text); };
        host.send = [this](std::unique_ptr<CAIVoiceMessage> m) { sent.push_back(std::move(m)); };
        host.gameTime = [] { return 4321u; };
        host.playerId = [] { return 7; };
        host.poster = notes.Poster();
        return host;
    }
    // Hands the next notification to the recogniser, as the main thread does.
    bool Dispatch(SpeechRecognizer& recognizer, std::chrono::milliseconds timeout) {
        const std::optional<int64_t> note = notes.Next(timeout);
        if (note)
            recognizer.OnEngineMessage(*note);
        return note.has_value();
    }
};

}  // namespace

TEST(PocketSphinxEngine, WithoutItsModelFolderEveryCallAnswersNotInstalled) {
    PocketSphinxEngine engine("/nonexistent/model", nullptr);
    EXPECT_FALSE(engine.Installed());
    std::vector<std::string> vocabs;
    SmMessage message;
    for (const int rc :
         {engine.SmApiVersionCheck("4.0"), engine.SmOpen(), engine.SmQueryVocabs(vocabs),
          engine.SmDefineGrammar("g", "g.gram"), engine.SmMicOn(), engine.SmReceiveMsg(1, message)})
        EXPECT_EQ(rc, SpeechEngine::kNotInstalled);
    EXPECT_EQ(engine.SmReturnRcDescription(999), "IBM VoiceType not installed");

    // The recogniser opens silently and reports the grammar it cannot load.
    Client client;
    SpeechRecognizer recognizer(
        client.Host(), std::make_unique<PocketSphinxEngine>("/nonexistent/model", nullptr));
    EXPECT_EQ(recognizer.Open(), 999);
    EXPECT_EQ(recognizer.LoadGrammar("/any/Orders.gram"), 999);
    EXPECT_EQ(client.lines, std::vector<std::string>{
                                "Error on SmQueryVocabs: rc=999: IBM VoiceType not installed"});
    EXPECT_EQ(recognizer.VocabularyName(), "");
}

TEST(PocketSphinxEngine, GrammarsThatCannotBeUsedAnswerTheirCodes) {
    TempFolder folder;
    PocketSphinxEngine engine(PocketSphinxEngine::kModelFolder, nullptr);
    ASSERT_TRUE(engine.Installed()) << "pocketsphinx-en-us is not installed";
    EXPECT_EQ(engine.SmDefineGrammar("early", "x.gram"), PocketSphinxEngine::kNotOpen);
    ASSERT_EQ(engine.SmOpen(), 0);
    EXPECT_EQ(engine.SmOpen(), PocketSphinxEngine::kAlreadyOpen);

    const fs::path good = folder.Write("good.gram",
                                       "#JSGF V1.0;\ngrammar good;\n"
                                       "public <order> = Bravo:character_id "
                                       "(stand:stance_command | kneel);\n");
    folder.Write("named.dict", "xray EH K S R EY\n");
    const struct {
        const char* what;
        std::string file;
        int rc;
    } cases[] = {
        {"missing file", (folder.Path() / "missing.gram").string(),
         PocketSphinxEngine::kGrammarFileRefused},
        {"a folder", folder.Path().string(), PocketSphinxEngine::kGrammarFileRefused},
        {"not JSGF", folder.Write("bad.gram", "this is not a grammar\n").string(),
         PocketSphinxEngine::kGrammarUnreadable},
        {"no public rule",
         folder.Write("private.gram", "#JSGF V1.0;\ngrammar p;\n<a> = stand;\n").string(),
         PocketSphinxEngine::kNoPublicRule},
        {"a word with nothing to say",
         folder.Write("mute.gram", "#JSGF V1.0;\ngrammar m;\npublic <a> = ':x;\n").string(),
         PocketSphinxEngine::kUnpronounceable},
        {"a name no dictionary has",
         folder.Write("xray.gram", "#JSGF V1.0;\ngrammar x;\npublic <a> = Xray:character_id;\n")
             .string(),
         PocketSphinxEngine::kUnpronounceable},
        {"a name with its pronunciation beside the grammar",
         folder.Write("named.gram", "#JSGF V1.0;\ngrammar n;\npublic <a> = Xray:character_id;\n")
             .string(),
         0},
        {"good", good.string(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine.SmDefineGrammar(c.what, c.file), c.rc) << c.what;

    std::vector<std::string> vocabs;
    ASSERT_EQ(engine.SmQueryVocabs(vocabs), 0);
    EXPECT_EQ(vocabs, (std::vector<std::string>{"a name with its pronunciation beside the grammar",
                                                "good"}));
    EXPECT_EQ(engine.SmEnableVocab("Good"), PocketSphinxEngine::kNoSuchVocab);
    EXPECT_EQ(engine.SmEnableVocab("good"), 0);
    // Listening needs a connection; without a source there is no microphone.
    EXPECT_EQ(engine.SmMicOn(), PocketSphinxEngine::kNotConnected);
    speechtest::Notifications notes;
    ASSERT_EQ(engine.SmConnect("Ostravane", 1, 0, notes.Poster(), 64180), 0);
    EXPECT_EQ(engine.SmMicOn(), PocketSphinxEngine::kNoMicrophone);
    EXPECT_EQ(engine.SmMicOff(), SpeechEngine::kMicAlreadyOff);
    EXPECT_EQ(engine.SmRequestFocus(), SpeechEngine::kFocusGranted);
    EXPECT_EQ(engine.SmClose(), PocketSphinxEngine::kBusy);
    EXPECT_EQ(engine.SmDisconnect(), 0);
    EXPECT_EQ(engine.SmClose(), 0);
}

TEST(PocketSphinxEngine, RecognisedTokensCarryTheirWordAndAnnotation) {
    const SmMessage phrase = PocketSphinxEngine::PhraseMessage(
        "Dana_Kessler:character_id please hit_the_dirt:stance_command");
    EXPECT_EQ(phrase.type, SpeechEngine::kRecognizedPhrase);
    EXPECT_EQ(phrase.firmWords,
              (std::vector<std::string>{"Dana_Kessler", "please", "hit_the_dirt"}));
    ASSERT_EQ(phrase.annotations.size(), 3u);
    EXPECT_EQ(phrase.annotations[0].type, 4);
    EXPECT_EQ(phrase.annotations[0].text, "character_id");
    EXPECT_EQ(phrase.annotations[1].type, 0);  // no annotation: the recogniser makes kind 2
    EXPECT_EQ(phrase.annotations[2].text, "stance_command");
}

// The round trip of a spoken order: espeak-ng says it into a WAV, the WAV is heard in place of
// the microphone (converted to 16 kHz), the engine recognises it with the content builder's
// grammar and pronunciations, and the recogniser hands one voice message to the AI library.
struct SpokenOrder {
    Client client;
    std::vector<std::string> tokens;  // word:annotation of the message sent
};

// What espeak-ng says for each of parts, joined by the pause between them, written as a WAV
// of 16 kHz mono in folder; a quarter second of silence first, as a player presses the key
// before speaking.
std::string SpeakWithPauses(const std::vector<std::string>& parts, double pauseSeconds,
                            const fs::path& folder) {
    std::vector<int16_t> joined(platform::SpeechAudioSource::kRate / 4, 0);
    for (const std::string& part : parts) {
        const std::string wav = speechtest::SpeakToWav(part, folder / "part.wav");
        if (wav.empty())
            return {};
        if (&part != &parts.front())
            joined.resize(joined.size() +
                          static_cast<size_t>(pauseSeconds * platform::SpeechAudioSource::kRate));
        const std::vector<int16_t> said = platform::WavFileSource(wav).Samples();
        joined.insert(joined.end(), said.begin(), said.end());
    }
    const fs::path path = folder / "o.wav";
    return platform::WriteWav(path.string(), joined, 1, platform::SpeechAudioSource::kRate)
               ? path.string()
               : std::string();
}

void Hear(const std::vector<std::string>& parts, double pauseSeconds, SpokenOrder& order) {
    TempFolder folder;
    const std::string wav = SpeakWithPauses(parts, pauseSeconds, folder.Path());
    ASSERT_FALSE(wav.empty()) << "espeak-ng could not speak";
    const std::string grammar = (folder.Path() / "VoiceOrders.gram").string();
    {
        RunFolder run(folder.Path() / "run");
        GrammarWriter().Write(ZEL_SOURCE_DIR "/data", run);
        run.Commit();
        fs::copy_file(folder.Path() / "run" / GrammarWriter::kGrammar, grammar);
        fs::copy_file(folder.Path() / "run" / GrammarWriter::kPronunciations,
                      folder.Path() / GrammarWriter::kPronunciations);
    }
    Client& client = order.client;
    SpeechRecognizer recognizer(client.Host(), std::make_unique<PocketSphinxEngine>(
                                                   PocketSphinxEngine::kModelFolder,
                                                   std::make_unique<platform::WavFileSource>(wav)));
    ASSERT_EQ(recognizer.LoadGrammar(grammar), 0);
    ASSERT_TRUE(client.Dispatch(recognizer, 5s));  // the connect reply
    EXPECT_TRUE(recognizer.Connected());
    ASSERT_EQ(recognizer.MicOn(), 0);  // focus at once, then listening
    ASSERT_TRUE(client.Dispatch(recognizer, 20s)) << "nothing was recognised";
    EXPECT_EQ(recognizer.MicOff(), 0);
    ASSERT_EQ(client.sent.size(), 1u);
    const CAIVoiceMessage& message = *client.sent[0];
    for (int i = 0; i < message.GetWordCount(); ++i)
        order.tokens.push_back(message.GetItem(i).GetWord() + ":" +
                               message.GetItem(i).GetAnnotation());
}

void Hear(const std::string& said, SpokenOrder& order) {
    Hear(std::vector<std::string>{said}, 0.0, order);
}

TEST(PocketSphinxEngine, ASpokenOrderReachesTheAIAsOneVoiceMessage) {
    SpokenOrder order;
    ASSERT_NO_FATAL_FAILURE(Hear("bravo, hit the dirt", order));
    EXPECT_EQ(order.client.lines,
              (std::vector<std::string>{
                  "Speech grammar voiceorders loaded.", "Connected to engine.", "Microphone on",
                  "Phrase: < Bravo:character_id  hit_the_dirt:stance_command >"}));
    const CAIVoiceMessage& message = *order.client.sent[0];
    EXPECT_EQ(message.GetType(), 145);
    EXPECT_EQ(message.GetSpeakerID(), 7);
    EXPECT_FALSE(message.IsUncertain());
    ASSERT_EQ(message.GetWordCount(), 2);
    EXPECT_EQ(message.GetItem(0).GetWord(), "Bravo");
    EXPECT_EQ(message.GetItem(0).GetAnnotation(), "character_id");
    EXPECT_EQ(message.GetItem(0).GetKind(), VoiceWord::kTextAnnotation);
    EXPECT_EQ(message.GetItem(1).GetWord(), "hit_the_dirt");
    EXPECT_EQ(message.GetItem(1).GetAnnotation(), "stance_command");
    EXPECT_EQ(message.GetItem(1).GetKind(), VoiceWord::kTextAnnotation);
}

// "Xray" is in no dictionary: the content builder pronounces it as espeak-ng says it, and it is
// heard as surely as a word of the dictionary. (The order is one whose other word fits firmly:
// in "Xray, go to north" the phrase's flag hangs on "go to", whose fit lies near the threshold.)
TEST(PocketSphinxEngine, ACallSignTheDictionaryLacksIsHeard) {
    SpokenOrder order;
    ASSERT_NO_FATAL_FAILURE(Hear("Xray, kneel", order));
    EXPECT_EQ(order.tokens,
              (std::vector<std::string>{"Xray:character_id", "kneel:stance_command"}));
    EXPECT_FALSE(order.client.sent[0]->IsUncertain()) << order.client.lines.back();
}

// A whole order ends at a short silence; a call sign alone is no order, and the pause after it
// (longer than that short silence) does not end the phrase.
TEST(PocketSphinxEngine, APauseAfterTheCallSignDoesNotEndTheOrder) {
    SpokenOrder order;
    ASSERT_NO_FATAL_FAILURE(Hear({"Bravo", "hit the dirt"}, 0.3, order));
    EXPECT_EQ(order.tokens,
              (std::vector<std::string>{"Bravo:character_id", "hit_the_dirt:stance_command"}));
}

// Words that are no order fit the grammar's best phrase badly: it comes with doubt, "??" first.
constexpr const char* kMumbled = "the weather is lovely today, isn't it";

TEST(PocketSphinxEngine, AMumbledOrderIsHeardWithDoubt) {
    SpokenOrder order;
    ASSERT_NO_FATAL_FAILURE(Hear(kMumbled, order));
    EXPECT_TRUE(order.client.sent[0]->IsUncertain());
    EXPECT_EQ(order.client.lines.back().rfind("Phrase: <?? ", 0), 0u) << order.client.lines.back();
}
