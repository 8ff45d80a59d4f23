/*
 * Uploads images through the renderer and remembers the ids it gives back, so that Bind can select
 * them later. File and animated textures read TGA files by name, while an ImageTexture uploads an
 * image it holds in memory. The loading paths add to the renderer's memory count after an image is
 * in hand. An AnimatedTexture also keeps a small clock state, which Bind moves on as frames are
 * drawn.
 */
#include "render/Texture.h"

#include "core/InputFile.h"
#include "core/PathName.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/TgaFile.h"
#include "render/WorldPrefs.h"
#include "stream/LoadCounts.h"

namespace {

// Texture memory is counted at 16 bits per pixel.
void CountUpload(Renderer& renderer, const Image& image) {
    // The image's real depth plays no part: 256 by 128 pixels add 65536 bytes, and mipmap levels
    // add nothing.
    renderer.Counts().textureMemory += image.Width() * image.Height() * 2;
}

}  // namespace

void Texture::Release(Renderer& renderer) {
    if (id_ != 0) {
        renderer.DeleteTexture(id_);
    }
    // Back to "none", so that a second Release does nothing.
    id_ = 0;
}

// FileTexture --------------------------------------------------------------------------------

FileTexture::FileTexture(Renderer& renderer, const std::string& name, bool mipmap) {
    Load(renderer, name, mipmap);
}

bool FileTexture::Load(Renderer& renderer, const std::string& name, bool mipmap) {
    const bool quiet = PrefsOf(renderer).Flag(kPrefSkipNoTexture);
    std::unique_ptr<Image> image = LoadTga(name, quiet);
    if (!image) {
        // Bind still works with this id, because the renderer turns texturing off for ids of 0 or
        // less.
        id_ = -1;
        width_ = height_ = 0;
        return false;
    }
    id_ = renderer.CreateTexture(*image, mipmap);
    CountUpload(renderer, *image);
    width_ = image->Width();
    height_ = image->Height();
    return id_ != -1;
}

void FileTexture::Bind(Renderer& renderer) {
    renderer.BindTexture(id_);
}

// AnimatedTexture ----------------------------------------------------------------------------

AnimatedTexture::AnimatedTexture(Renderer& renderer, const std::string& name) {
    Load(renderer, name);
}

std::string AnimatedTexture::IniNameFor(const std::string& name) {
    PathName path(name);
    path.SetExtension("ini");
    path.SetDirectory("tga\\");
    return path;
}

std::string AnimatedTexture::FrameNameFor(const std::string& name, int k) {
    PathName path(name);
    path.SetName(PathName(name).GetBaseName() + std::to_string(k));
    return path;
}

bool AnimatedTexture::Load(Renderer& renderer, const std::string& name) {
    const std::string iniName = IniNameFor(name);
    InputFile file(iniName, std::ios_base::binary, InputFile::kMaxTextBytes);
    file.exceptions(std::ios::badbit);
    fwini ini(file);
    frameCount_ = ini.GetInt("Frames", "NumFrames", 1);
    frameTime_ = ini.GetInt("Frames", "FrameRate", 500);
    pause_ = ini.GetInt("Frames", "TimeBetween", 0);
    current_ = 0;
    lastChange_ = renderer.GetFrameTime();
    // A NumFrames below 1 still loads one frame. Bind applies the same limit, so its index stays
    // inside frameIds_.
    const int frames = frameCount_ < 1 ? 1 : frameCount_;
    for (int k = 1; k <= frames; ++k) {
        // Not quiet, so a bad frame throws instead of giving the null that the next lines would
        // dereference.
        std::unique_ptr<Image> image = LoadTga(k == 1 ? name : FrameNameFor(name, k), false);
        CountUpload(renderer, *image);
        frameIds_.push_back(renderer.CreateTexture(*image, true));
        if (k == 1) {
            width_ = image->Width();
            height_ = image->Height();
        }
    }
    return true;
}

// current_ runs from 0 to n, one step more than there are frames. Step n is the pause: the last
// frame stays up for TimeBetween before the cycle returns to 0. With 3 frames the steps 0, 1, 2, 3
// show frames 0, 1, 2, 2. A call moves on by at most one step and restarts the wait from now, so a
// long gap between calls skips no frames.
void AnimatedTexture::Bind(Renderer& renderer) {
    const int n = frameCount_ < 1 ? 1 : frameCount_;
    const int now = renderer.GetFrameTime();
    int next = 0;
    int wait = pause_;
    if (current_ < n) {
        next = current_ + 1;
        wait = frameTime_;
    }
    // In 64 bits: an ini's FrameRate or TimeBetween may be any int.
    if (static_cast<int64_t>(lastChange_) + wait < now) {
        current_ = next;
        lastChange_ = now;
    }
    const int index = current_ < n ? current_ : n - 1;
    renderer.BindTexture(frameIds_[static_cast<std::size_t>(index)]);
}

// ImageTexture -------------------------------------------------------------------------------

ImageTexture::ImageTexture(int width, int height)
    : image_(std::make_unique<Image>(width, height, 8, 0)) {
    width_ = width;
    height_ = height;
}

ImageTexture::~ImageTexture() = default;

bool ImageTexture::Upload(Renderer& renderer) {
    id_ = renderer.CreateAlphaTexture(*image_);
    CountUpload(renderer, *image_);
    return true;
}

bool ImageTexture::Load(Renderer& renderer, const Image& image) {
    id_ = renderer.CreateAlphaTexture(image);
    // Copied, so the caller's image may change or go afterwards.
    image_ = std::make_unique<Image>(image);
    CountUpload(renderer, *image_);
    return true;
}

void ImageTexture::Bind(Renderer& renderer) {
    renderer.BindTexture(id_);
}
