#pragma once
// TGA files, the one picture file format of the game.
#include <istream>
#include <memory>
#include <ostream>
#include <string>

class Image;

// The texture loader's entry: reads "tga\" + the name up to its first '.' + ".TGA", upper-
// cased. Failures give null when quiet, else ZelError "<reason>: Can't read TGA file <path>.".
std::unique_ptr<Image> LoadTga(const std::string& name, bool quiet);

// The path LoadTga opens for a texture name.
std::string TgaPathFor(const std::string& name);

// Decodes a TGA file from an open stream (the Image block's payload).
std::unique_ptr<Image> ReadTga(std::istream& in);

// Writes an uncompressed top-row-first TGA of the image's depth and flushes it; true. A failed
// write throws ZelError "<reason>: Can't write TGA file <name>.", whether or not the stream
// throws on failure; `name` names the stream in that text.
bool WriteTga(std::ostream& out, const Image& image, const std::string& name = "stream");

// The reader shared by LoadTga and ReadTga; `name` serves only its error texts. Gives null for
// an image type it does not know. Sizes are checked against the data that follows.
std::unique_ptr<Image> DecodeTga(std::istream& in, const std::string& name);
