#pragma once
// Handles of images uploaded to the renderer: static textures from TGA files, animated
// textures whose frames an ini file lists, and 8-bit textures made from an image in memory.
// Every upload runs on the game thread, which owns the GL context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Image;
class Renderer;

class Texture {
public:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture() = default;

    virtual void Bind(Renderer& renderer) = 0;
    virtual int GetWidth() const { return width_; }
    virtual int GetHeight() const { return height_; }

    // Deletes the renderer's texture; only the HUD releases textures.
    void Release(Renderer& renderer);
    // 0 none, -1 loading failed.
    int GetId() const { return id_; }

protected:
    int id_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// One TGA file uploaded once.
class FileTexture : public Texture {
public:
    FileTexture(Renderer& renderer, const std::string& name, bool mipmap);
    // A missing file gives id -1 with the SkipNoTexture preference, else throws ZelError.
    bool Load(Renderer& renderer, const std::string& name, bool mipmap);
    void Bind(Renderer& renderer) override;
};

// Frames name.tga, name2.tga, ... shown in turn, as tga\name.ini ([Frames] NumFrames,
// FrameRate, TimeBetween) says.
class AnimatedTexture : public Texture {
public:
    // Throws when the ini file or a frame cannot be read.
    AnimatedTexture(Renderer& renderer, const std::string& name);
    bool Load(Renderer& renderer, const std::string& name);
    void Bind(Renderer& renderer) override;

    int CurrentFrame() const { return current_; }
    const std::vector<int>& FrameIds() const { return frameIds_; }

    // The ini file of an animated texture name.
    static std::string IniNameFor(const std::string& name);
    // The file name of frame k (2 and above) of an animated texture name.
    static std::string FrameNameFor(const std::string& name, int k);

private:
    int frameCount_ = 1;
    int current_ = 0;
    int lastChange_ = 0;
    int frameTime_ = 500;
    int pause_ = 0;
    std::vector<int> frameIds_;
};

// An 8-bit alpha texture of an image in memory (the shadow maps).
class ImageTexture : public Texture {
public:
    // A new 8-bit image of that size without colour table; its pixels are not cleared.
    ImageTexture(int width, int height);
    ~ImageTexture() override;

    bool Upload(Renderer& renderer);
    // Uploads the given image and keeps a copy of it.
    bool Load(Renderer& renderer, const Image& image);
    void Bind(Renderer& renderer) override;

    Image& GetImage() { return *image_; }
    const Image& GetImage() const { return *image_; }

private:
    std::unique_ptr<Image> image_;
};
