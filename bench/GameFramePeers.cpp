// The game's frame on a demo level against a bare SDL2 program drawing the same frame. The
// game runs whole (main thread, game thread with its runner, world and HUD draw and swap, the
// AI library) on the level of ZEL_BENCH_LEVEL (L1.lev by default) in the run folder named by
// ZEL_RUN_FOLDER; its window's swaps are timed on the game thread. One frame of play is kept
// call by call (bench/GLFrameRecorder.h), and the bare program, a window of the same size and
// format made with SDL2 alone, sets the state the game had made before that frame, then draws
// the frame again and again: the same state calls, the same textures, the same triangles, each
// run of one layout in one glDrawArrays. Both frames are read back before their swap and
// compared pixel by pixel.
//
// Game runs and bare runs alternate, each going first every other round; the counters are the
// medians over all frames of each side, wall time and the drawing thread's CPU time. The game
// plays in a folder of links to the run folder with three preferences changed (see
// LinkRunFolder). Needs a display (Xvfb; software GL is chosen) and the content target's run
// folder:
//   ZEL_RUN_FOLDER=build-rel/run xvfb-run -a build-rel/bench/bench_GameFramePeers
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/GLFrameRecorder.h"
#include "bench/PeerTiming.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "frame/GameWindow.h"
#include "platform/Window.h"
#include "tests/support/ScopedWorkDir.h"

namespace {

constexpr int kPlayFrames = 240;  // frames of play in each game run
constexpr int kWarmFrames = 40;   // the first ones, not timed
constexpr int kKeptFrame = 100;   // the frame of play kept for the bare program
constexpr int kRounds = 4;

double CpuUs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

// Per-frame times of one side: wall time between the ends of two swaps, the drawing thread's
// CPU time in that span, and that of the thread that pumps the window's events when it is
// another one (the game's main thread).
struct FrameTimes {
    std::vector<double> wallUs;
    std::vector<double> cpuUs;
    std::vector<double> pumpCpuUs;
    std::optional<clockid_t> pumpClock;
    std::chrono::steady_clock::time_point lastWall;
    double lastCpu = 0.0;
    double lastPumpCpu = 0.0;
    bool started = false;

    // At the end of a swap; `timed` says whether the frame that ended counts.
    void Mark(bool timed) {
        const auto wall = std::chrono::steady_clock::now();
        const double cpu = CpuUs(CLOCK_THREAD_CPUTIME_ID);
        const double pumpCpu = pumpClock ? CpuUs(*pumpClock) : 0.0;
        if (started && timed) {
            wallUs.push_back(std::chrono::duration<double, std::micro>(wall - lastWall).count());
            cpuUs.push_back(cpu - lastCpu);
            if (pumpClock)
                pumpCpuUs.push_back(pumpCpu - lastPumpCpu);
        }
        lastWall = wall;
        lastCpu = cpu;
        lastPumpCpu = pumpCpu;
        started = true;
    }
};

std::vector<uint8_t> ReadBackBuffer(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// What a game run gives: the frame times of play, the window made, the kept frame's pixels.
struct GameProbe {
    std::function<bool()> playing;               // on the game thread
    bench::GLFrameRecorder* recorder = nullptr;  // keeps frame kKeptFrame when set
    FrameTimes times;
    int playFrames = 0;
    platform::WindowParams params;
    std::vector<uint8_t> keptPixels;

    // Game thread, before the swap: the frame is drawn.
    void BeforeSwap() {
        if (recorder == nullptr || !playing())
            return;
        if (playFrames + 1 == kKeptFrame - 1) {
            // The next frame is kept: what follows this swap belongs to it.
            recorder->BeginFrame();
        } else if (playFrames + 1 == kKeptFrame) {
            recorder->EndFrame();
            keptPixels = ReadBackBuffer(params.width, params.height);
        }
    }
    void AfterSwap() {
        const bool play = playing();
        if (play)
            ++playFrames;
        times.Mark(play && playFrames > kWarmFrames);
    }
};

class ProbedContext : public platform::GLContext {
public:
    ProbedContext(std::unique_ptr<platform::GLContext> inner, GameProbe& probe)
        : inner_(std::move(inner)), probe_(probe) {}
    void SwapBuffers() override {
        probe_.BeforeSwap();
        inner_->SwapBuffers();
        probe_.AfterSwap();
    }

private:
    std::unique_ptr<platform::GLContext> inner_;
    GameProbe& probe_;
};

// The system window, whose GL context reports its swaps to the probe.
class ProbedWindow : public platform::Window {
public:
    ProbedWindow(std::unique_ptr<platform::Window> inner, GameProbe& probe)
        : inner_(std::move(inner)), probe_(probe) {}
    bool GetClientRect(platform::Rect& out) const override { return inner_->GetClientRect(out); }
    bool ClientToScreen(int& x, int& y) const override { return inner_->ClientToScreen(x, y); }
    void MoveWindow(int x, int y, int width, int height) override {
        inner_->MoveWindow(x, y, width, height);
    }
    void ClipCursor(const platform::Rect* screenRect) override { inner_->ClipCursor(screenRect); }
    void SetCursorPos(int screenX, int screenY) override { inner_->SetCursorPos(screenX, screenY); }
    void Destroy() override { inner_->Destroy(); }
    std::optional<platform::WindowEvent> WaitEvent(int timeoutMs) override {
        return inner_->WaitEvent(timeoutMs);
    }
    void PostQuit(int exitCode) override { inner_->PostQuit(exitCode); }
    void Wake() override { inner_->Wake(); }
    void PostCloseRequest() override { inner_->PostCloseRequest(); }
    void PostSpeechNotification(int64_t message) override {
        inner_->PostSpeechNotification(message);
    }
    std::unique_ptr<platform::GLContext> CreateGLContext(std::string& error) override {
        auto context = inner_->CreateGLContext(error);
        if (!context)
            return nullptr;
        return std::make_unique<ProbedContext>(std::move(context), probe_);
    }

private:
    std::unique_ptr<platform::Window> inner_;
    GameProbe& probe_;
};

// A folder of links to the run folder's files, whose preferences start play at once: no start
// screen waiting for a key, and the player made at the load (ViewAlways), so that the frames
// show the world from the start room's camera rather than the level's screen until the AI makes
// the squad. No answers are spoken: the speech engine starts only once per process.
void LinkRunFolder(const std::filesystem::path& run) {
    for (const auto& entry : std::filesystem::directory_iterator(run)) {
        if (entry.path().filename() != "Preferences.ini")
            std::filesystem::create_symlink(entry.path(), entry.path().filename());
    }
    std::ifstream in(run / "Preferences.ini");
    std::ofstream out("Preferences.ini");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("StartGameHUD=", 0) == 0)
            line = "StartGameHUD=";
        else if (line.rfind("Talking=", 0) == 0)
            line = "Talking=0";
        else if (line.rfind("ViewAlways=", 0) == 0)
            line = "ViewAlways=1";
        out << line << "\n";
    }
}

// Runs the game on the level for kPlayFrames frames of play; false when it could not start.
bool RunGame(const std::string& level, GameProbe& probe) {
    setenv("ZEL_QUIT_AFTER_FRAMES", std::to_string(kPlayFrames).c_str(), 1);
    // A run that never reaches play ends all the same.
    setenv("ZEL_QUIT_AFTER_MS", "120000", 1);
    bool ran = false;
    // The calling thread runs the game's event pump.
    clockid_t pumpClock{};
    if (pthread_getcpuclockid(pthread_self(), &pumpClock) == 0)
        probe.times.pumpClock = pumpClock;
    {
        Game game;
        probe.playing = [&game] {
            const GameRunner* runner = game.Threads().GetRunner();
            return runner != nullptr && runner->GetState() == kRunnerPlaying;
        };
        const auto factory = [&probe](const platform::WindowParams& params,
                                      platform::WindowError& kind, std::string& error) {
            probe.params = params;
            auto window = platform::CreateSystemWindow(params, kind, error);
            return window ? std::make_unique<ProbedWindow>(std::move(window), probe) : nullptr;
        };
        if (game.Threads().Init(level, factory)) {
            if (probe.recorder != nullptr)
                game.Threads().GetWindow()->SetGL(*probe.recorder);
            game.Threads().Run();
            ran = probe.playFrames > kWarmFrames;
        }
    }
    platform::ShutdownSystem();
    return ran;
}

// The bare program: an SDL2 window of the game's size and GL format, drawing the kept frame.
class BareProgram {
public:
    explicit BareProgram(const platform::WindowParams& params) : params_(params) {}
    ~BareProgram() {
        if (context_ != nullptr)
            SDL_GL_DeleteContext(context_);
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool Open(const bench::GLFrameRecorder& frame) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, params_.colourBits >= 32 ? 8 : 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, params_.depthBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window_ = SDL_CreateWindow("bare", params_.x, params_.y, params_.width, params_.height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (window_ == nullptr)
            return false;
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr || SDL_GL_MakeCurrent(window_, context_) != 0)
            return false;
        SDL_GL_SetSwapInterval(0);
        frame.ReplayBefore();
        return true;
    }

    // Draws the frame once and reads it back.
    std::vector<uint8_t> DrawAndRead(const bench::GLFrameRecorder& frame) {
        frame.ReplayFrame();
        auto pixels = ReadBackBuffer(params_.width, params_.height);
        SDL_GL_SwapWindow(window_);
        return pixels;
    }

    // Draws the frame `count` times, as the game's loop does: events, draw, swap.
    void Run(const bench::GLFrameRecorder& frame, int count, FrameTimes& times) {
        times.started = false;
        times.Mark(false);
        for (int i = 0; i < count; ++i) {
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
            }
            frame.ReplayFrame();
            SDL_GL_SwapWindow(window_);
            times.Mark(i >= kWarmFrames);
        }
    }

private:
    platform::WindowParams params_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

void BM_GameFrameAgainstBareSDL(benchmark::State& state) {
    const char* folder = std::getenv("ZEL_RUN_FOLDER");
    const char* levelVar = std::getenv("ZEL_BENCH_LEVEL");
    const std::string level = levelVar != nullptr ? levelVar : "L1.lev";
    if (folder == nullptr || !std::filesystem::exists(std::filesystem::path(folder) / level)) {
        state.SkipWithError("set ZEL_RUN_FOLDER to a run folder with the demo levels");
        return;
    }
    // Software GL and no sound device, as the tests run the game.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ZEL_NO_DIALOGS", "1", 1);
    const auto formerDir = std::filesystem::current_path();
    testsupport::ScopedWorkDir work("bench-game-frame");
    LinkRunFolder(std::filesystem::absolute(formerDir / folder));

    // The kept frame, from a run of its own: the recorder's forwarding is not timed.
    bench::GLFrameRecorder frame;
    GameProbe keeper;
    keeper.recorder = &frame;
    if (!RunGame(level, keeper) || !frame.FrameKept()) {
        state.SkipWithError("the game did not play");
        return;
    }
    const platform::WindowParams params = keeper.params;

    FrameTimes ours;
    FrameTimes bare;
    std::vector<uint8_t> barePixels;
    auto runBare = [&] {
        BareProgram program(params);
        if (!program.Open(frame))
            return false;
        if (barePixels.empty())
            barePixels = program.DrawAndRead(frame);
        FrameTimes run;
        program.Run(frame, kPlayFrames, run);
        bare.wallUs.insert(bare.wallUs.end(), run.wallUs.begin(), run.wallUs.end());
        bare.cpuUs.insert(bare.cpuUs.end(), run.cpuUs.begin(), run.cpuUs.end());
        return true;
    };
    auto runOurs = [&] {
        GameProbe probe;
        if (!RunGame(level, probe))
            return false;
        ours.wallUs.insert(ours.wallUs.end(), probe.times.wallUs.begin(), probe.times.wallUs.end());
        ours.cpuUs.insert(ours.cpuUs.end(), probe.times.cpuUs.begin(), probe.times.cpuUs.end());
        ours.pumpCpuUs.insert(ours.pumpCpuUs.end(), probe.times.pumpCpuUs.begin(),
                              probe.times.pumpCpuUs.end());
        return true;
    };
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const bool oursFirst = round % 2 == 0;
            if (!(oursFirst ? runOurs() : runBare()) || !(oursFirst ? runBare() : runOurs())) {
                state.SkipWithError("a run did not start");
                return;
            }
        }
    }

    // Pixels that differ, and the largest difference of one channel (alpha left out).
    int differing = 0;
    int largest = 0;
    const size_t count = std::min(barePixels.size(), keeper.keptPixels.size());
    for (size_t i = 0; i + 3 < count; i += 4) {
        int pixel = 0;
        for (size_t c = 0; c < 3; ++c)
            pixel = std::max(pixel, std::abs(static_cast<int>(barePixels[i + c]) -
                                             static_cast<int>(keeper.keptPixels[i + c])));
        differing += pixel != 0 ? 1 : 0;
        largest = std::max(largest, pixel);
    }
    const double oursWall = bench::Median(ours.wallUs);
    const double bareWall = bench::Median(bare.wallUs);
    const double oursCpu = bench::Median(ours.cpuUs);
    const double bareCpu = bench::Median(bare.cpuUs);
    state.counters["ours_us"] = oursWall;
    state.counters["bare_us"] = bareWall;
    state.counters["ratio"] = oursWall / bareWall;
    state.counters["ours_cpu_us"] = oursCpu;
    state.counters["bare_cpu_us"] = bareCpu;
    state.counters["cpu_ratio"] = oursCpu / bareCpu;
    // The game's main thread, which only waits for window events and wake-ups.
    if (!ours.pumpCpuUs.empty())
        state.counters["ours_main_cpu_us"] = bench::Median(ours.pumpCpuUs);
    state.counters["triangles"] = frame.Triangles();
    state.counters["draw_calls"] = frame.DrawCalls();
    state.counters["bare_draws"] = frame.Draws();
    state.counters["state_calls"] = frame.StateCalls();
    state.counters["flushes"] = frame.Flushes();
    state.counters["width"] = params.width;
    state.counters["height"] = params.height;
    state.counters["pixels_differing"] = differing;
    state.counters["largest_difference"] = largest;
}
BENCHMARK(BM_GameFrameAgainstBareSDL)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
