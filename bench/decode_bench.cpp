// The skin's first-draw decode: the program's own picture class against a
// bare libjpeg-turbo decode of the same bytes, to show what the picture
// class adds (the cairo surface, the pixel format, the error guard).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <glib.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "platform/jpeg_picture.h"
#include "platform/resources.h"

namespace {

// The skin as the program has it: the bytes of its built-in resource.
const platform::Bytes& Skin() {
  static const platform::Bytes skin = platform::LoadResource("skin.jpg");
  return skin;
}

// The first Surface() call of a fresh picture: what the first paint of the
// main window pays. Making the picture (which reads the header) is not timed.
void BM_PictureFirstDraw(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* picture = new platform::JpegPicture(Skin(), "skin.jpg");
    state.ResumeTiming();
    benchmark::DoNotOptimize(picture->Surface());
    state.PauseTiming();
    delete picture;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PictureFirstDraw)->Unit(benchmark::kMicrosecond);

// The same for the skin at twice the pixels (1856 x 1356), which a window
// on a screen at 200 % decodes instead.
void BM_PictureFirstDrawAtScale2(benchmark::State& state) {
  static const platform::Bytes skin = platform::LoadResource("skin@2x.jpg");
  for (auto _ : state) {
    state.PauseTiming();
    auto* picture = new platform::JpegPicture(skin, "skin@2x.jpg", 2);
    state.ResumeTiming();
    benchmark::DoNotOptimize(picture->Surface());
    state.PauseTiming();
    delete picture;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PictureFirstDrawAtScale2)->Unit(benchmark::kMicrosecond);

struct Fatal {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

void FatalExit(j_common_ptr info) { std::longjmp(reinterpret_cast<Fatal*>(info->err)->escape, 1); }

// libjpeg-turbo alone: memory source, header, scanlines into a buffer that
// is already there. `format` picks the output pixels.
void BareDecode(const platform::Bytes& data, J_COLOR_SPACE format, int bytes_per_pixel,
                std::vector<unsigned char>& out) {
  jpeg_decompress_struct info{};
  Fatal errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = FatalExit;
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    throw std::runtime_error("skin.jpg does not decode");
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = format;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * bytes_per_pixel;
  out.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.data() + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

void BM_BareLibjpegRgb(benchmark::State& state) {
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    BareDecode(Skin(), JCS_RGB, 3, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_BareLibjpegRgb)->Unit(benchmark::kMicrosecond);

// The same with the picture's own output format, so that the difference
// between the two bare decodes is the cost of the format alone.
void BM_BareLibjpegBgrx(benchmark::State& state) {
  std::vector<unsigned char> pixels;
  const J_COLOR_SPACE format = G_BYTE_ORDER == G_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  for (auto _ : state) {
    BareDecode(Skin(), format, 4, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_BareLibjpegBgrx)->Unit(benchmark::kMicrosecond);

// The same into fresh memory each time, as a first draw has it: the rest of
// the gap to the picture class is the new surface's pages.
void BM_BareLibjpegBgrxNewBuffer(benchmark::State& state) {
  const J_COLOR_SPACE format = G_BYTE_ORDER == G_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  for (auto _ : state) {
    std::vector<unsigned char> pixels;
    BareDecode(Skin(), format, 4, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_BareLibjpegBgrxNewBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
