// The game's sound services: made on the game thread from the preferences, kept up every frame,
// freed at its end.
#include <cstdio>
#include <filesystem>

#include "actors/WorldObject.h"
#include "core/CAIGameMessages.h"
#include "core/Location4D.h"
#include "core/Vertex4.h"
#include "core/ZelError.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "link/AIHost.h"
#include "platform/Window.h"
#include "platform/speech/PocketSphinxEngine.h"
#include "sound/SoundManager.h"
#include "sound/SpeechRecognizer.h"
#include "sound/TextToSpeech.h"

void Game::StartSpeechRecognizer() {
    std::string grammar = prefs_.speechGrammar;
    if (grammar.empty())
        return;
    // A bare file name is taken from the working directory.
    if (!std::filesystem::path(grammar).has_parent_path())
        grammar = (std::filesystem::current_path() / grammar).string();
    SpeechRecognizer::Host host;
    host.show = [this](const std::string& text) {
        ShowMessage(text, Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
    };
    host.send = [this](std::unique_ptr<CAIVoiceMessage> message) {
        aiHost_->Send(std::move(message));
    };
    host.gameTime = [this] { return static_cast<uint32_t>(window_->GetGameTime()); };
    host.playerId = [this] {
        const WorldObject* player = objects_.GetPlayer();
        return player != nullptr ? player->GetId() : -1;
    };
    host.sounds = [this] { return soundManager_; };
    if (platform::Window* window = window_->GetPlatformWindow())
        host.poster = [window](int64_t message) { window->PostSpeechNotification(message); };
    speechRecognizer_ =
        new SpeechRecognizer(std::move(host), platform::PocketSphinxEngine::CreateForGame());
    speechRecognizer_->LoadGrammar(grammar);
    window_->SetSpeechRecognizer(speechRecognizer_);
}

void Game::StartSoundServices() {
    if (prefs_.Flag(kPrefEnable)) {
        try {
            soundManager_ =
                new SoundManager(prefs_.Flag(kPrefUseWaveOut), prefs_.Int(kPrefMaxSounds));
        } catch (const ZelError& error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
    }
    if (soundManager_ == nullptr)
        return;
    // Channels follow objects by id: a sound of an object that is gone stays where it was.
    soundManager_->SetObjectLocator([this](int32_t id, int32_t time, Vertex3& position) {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        const WorldObject* object = objects_.FindObject(id);
        if (object == nullptr)
            return false;
        position = object->GetLocation().GetPositionAt(time);
        return true;
    });
    if (const int track = prefs_.Int(kPrefCDTrack); track != 0)
        soundManager_->PlayCdTrack(track, 0);
    if (prefs_.Flag(kPrefTalking)) {
        try {
            textToSpeech_ = new TextToSpeech(*soundManager_);
        } catch (const ZelError& error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
    }
}

void Game::StopSoundServices() {
    // Unregistered under the lock of the main thread's dispatch before anything goes: no
    // notification or push-to-talk key is inside the recogniser or the managers it uses.
    window_->SetSpeechRecognizer(nullptr);
    delete speechRecognizer_;
    speechRecognizer_ = nullptr;
    if (textToSpeech_ != nullptr) {
        textToSpeech_->Release();
        delete textToSpeech_;
        textToSpeech_ = nullptr;
    }
    delete soundManager_;
    soundManager_ = nullptr;
}

void Game::UpdateSounds() {
    if (soundManager_ != nullptr)
        soundManager_->Update();
    if (textToSpeech_ != nullptr)
        textToSpeech_->PumpAudio();
}

void Game::UpdateListener(int32_t time) {
    const Location4D* view = GetViewLocation();
    if (soundManager_ == nullptr || view == nullptr)
        return;
    const Matrix orientation = view->GetMatrixAt(time);
    const Vertex3 earAxis = orientation.GetXAxis() * -1.0f;
    soundManager_->UpdateListener(view->GetPositionAt(time), earAxis, time);
}
