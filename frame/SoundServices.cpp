/*
 * Creates, updates and tears down a game's sound manager, text to speech and speech recogniser.
 * Start builds the manager first, because speech output is constructed on it, and ends early
 * without one. The recogniser is started by its own call and reaches the game, the window and the
 * manager through callbacks. Stop goes the other way: the users of the manager are destroyed
 * before the manager itself.
 */
#include "frame/SoundServices.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "actors/WorldObject.h"
#include "core/CAIGameMessages.h"
#include "core/Location4D.h"
#include "core/Vertex4.h"
#include "core/ZelError.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "platform/Window.h"
#include "platform/speech/PocketSphinxEngine.h"
#include "sound/SoundManager.h"
#include "sound/SpeechRecognizer.h"
#include "sound/TextToSpeech.h"

SoundServices::SoundServices(Game& game) : game_(game) {}

SoundServices::~SoundServices() {
    // The game thread stops its services as it ends; a game whose thread never got that far
    // frees what is left here.
    if (soundManager_ || textToSpeech_ || speechRecognizer_)
        Stop();
}

void SoundServices::StartSpeechRecognizer() {
    const Preferences& prefs = game_.Prefs();
    std::string grammar = prefs.speechGrammar;
    if (grammar.empty())
        return;
    // A bare file name is taken from the working directory.
    if (!std::filesystem::path(grammar).has_parent_path())
        grammar = (std::filesystem::current_path() / grammar).string();
    GameWindow& window = *game_.Threads().GetWindow();
    SpeechRecognizer::Host host;
    // The callbacks keep this object and the window by reference, so both must outlive the
    // recogniser.
    host.show = [this](const std::string& text) {
        game_.ShowMessage(text, Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
    };
    host.send = [this](std::unique_ptr<CAIVoiceMessage> message) {
        game_.SendToAI(std::move(message));
    };
    host.gameTime = [&window] { return static_cast<uint32_t>(window.GetGameTime()); };
    host.playerId = [this] {
        const WorldObject* player = game_.Objects().GetPlayer();
        return player != nullptr ? player->GetId() : -1;
    };
    // Looked up at each call, so the recogniser gets null when there is no manager and never holds
    // a pointer from an earlier one.
    host.sounds = [this] { return soundManager_.get(); };
    if (platform::Window* platformWindow = window.GetPlatformWindow())
        host.poster = [platformWindow](int64_t message) {
            platformWindow->PostSpeechNotification(message);
        };
    speechRecognizer_ = std::make_unique<SpeechRecognizer>(
        std::move(host), platform::PocketSphinxEngine::CreateForGame());
    speechRecognizer_->LoadGrammar(grammar);
    // The window gets a plain pointer, and only after the grammar call has returned; ownership
    // stays here, which is why Stop must clear it.
    window.SetSpeechRecognizer(speechRecognizer_.get());
}

void SoundServices::Start() {
    const Preferences& prefs = game_.Prefs();
    if (prefs.Flag(kPrefEnable)) {
        try {
            soundManager_ = std::make_unique<SoundManager>(prefs.Flag(kPrefUseWaveOut),
                                                           prefs.Int(kPrefMaxSounds));
        } catch (const ZelError& error) {
            // A failed manager is only reported: the pointer stays null and the game runs on
            // without sound.
            std::fprintf(stderr, "%s\n", error.what());
        }
    }
    if (soundManager_ == nullptr)
        return;
    // Channels follow objects by id: a sound of an object that is gone stays where it was.
    soundManager_->SetObjectLocator([this](int32_t id, int32_t time, Vertex3& position) {
        // One hold of the lock covers both the lookup and the reading of the position, so the
        // object pointer is not used outside it.
        std::lock_guard<std::recursive_mutex> hold(game_.Lock());
        const WorldObject* object = game_.Objects().FindObject(id);
        if (object == nullptr)
            return false;
        position = object->GetLocation().GetPositionAt(time);
        return true;
    });
    // Track 0 means that no CD track is played.
    if (const int track = prefs.Int(kPrefCDTrack); track != 0)
        soundManager_->PlayCdTrack(track, 0);
    if (prefs.Flag(kPrefTalking)) {
        try {
            textToSpeech_ = std::make_unique<TextToSpeech>(*soundManager_);
        } catch (const ZelError& error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
    }
}

// Each step copes with a service that was not started, so a partly started set can be stopped as
// well.
void SoundServices::Stop() {
    // Unregistered under the lock of the main thread's dispatch before anything goes: no
    // notification or push-to-talk key is inside the recogniser or the managers it uses.
    if (GameWindow* window = game_.Threads().GetWindow())
        window->SetSpeechRecognizer(nullptr);
    speechRecognizer_.reset();
    if (textToSpeech_ != nullptr) {
        // Released while the sound manager it was built on still exists.
        textToSpeech_->Release();
        textToSpeech_.reset();
    }
    soundManager_.reset();
}

void SoundServices::UpdateSounds() {
    if (soundManager_ != nullptr)
        soundManager_->Update();
    if (textToSpeech_ != nullptr)
        textToSpeech_->PumpAudio();
}

void SoundServices::UpdateListener(int32_t time) {
    const Location4D* view = game_.View().GetViewLocation();
    if (soundManager_ == nullptr || view == nullptr)
        return;
    const Matrix orientation = view->GetMatrixAt(time);
    // For a view that faces its own -y with z up, the negated x axis points to the right.
    const Vertex3 earAxis = orientation.GetXAxis() * -1.0f;
    soundManager_->UpdateListener(view->GetPositionAt(time), earAxis, time);
}
