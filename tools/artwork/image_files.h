// Writing finished canvases to the files the program embeds.
#pragma once

#include "canvas.h"

#include <filesystem>

namespace artwork {

// Baseline JPEG, 4:4:4 (no chroma subsampling), quality 100, so thin
// coloured lines and flat bands keep their colour within two or three units;
// at 97 the one-pixel lines next to strong contrast still rang by up to 9.
inline constexpr int kJpegQuality = 100;

void write_jpeg(const Canvas& canvas, const std::filesystem::path& file);

// PNG with the canvas's alpha channel.
void write_png(const Canvas& canvas, const std::filesystem::path& file);

}  // namespace artwork
