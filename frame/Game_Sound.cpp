// The game's sound services: made on the game thread from the preferences, kept up every frame,
// freed at its end.
#include <cstdio>

#include "actors/WorldObject.h"
#include "core/Location4D.h"
#include "core/ZelError.h"
#include "frame/Game.h"
#include "ui/SoundManager.h"
#include "ui/TextToSpeech.h"

void Game::StartSoundServices() {
    if (prefs_.Flag(kPrefEnable)) {
        try {
            soundManager_ =
                new SoundManager(prefs_.Flag(kPrefUseWaveOut), prefs_.Int(kPrefMaxSounds));
        } catch (const ZelError& error) {
            // A ZelError here is not fatal: soundManager_ stays null and the game runs on without
            // sound.
            std::fprintf(stderr, "%s\n", error.what());
        }
    }
    if (soundManager_ == nullptr)
        return;
    // Channels follow objects by id: a sound of an object that is gone stays where it was.
    soundManager_->SetObjectLocator([this](int32_t id, int32_t time, Vertex3& position) {
        // Held across both the lookup and the position read, so the object cannot be removed in
        // between. FindObject locks again, which the recursive mutex allows.
        std::lock_guard<std::recursive_mutex> hold(lock_);
        const WorldObject* object = FindObject(id);
        if (object == nullptr)
            return false;
        position = object->GetLocation().GetPositionAt(time);
        return true;
    });
    // Track 0 means that no track is played.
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
    // Speech goes first because it was built on a reference to the sound manager, which must
    // outlive it. Both pointers end up null, so a second call does nothing.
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
    // Without a view location, as after the player is removed, the listener is left as it last
    // was.
    if (soundManager_ == nullptr || view == nullptr)
        return;
    const Matrix orientation = view->GetMatrixAt(time);
    // The view's X axis is reversed: (1, 0, 0) gives an ear axis of (-1, 0, 0).
    const Vertex3 earAxis = orientation.GetXAxis() * -1.0f;
    soundManager_->UpdateListener(view->GetPositionAt(time), earAxis, time);
}
