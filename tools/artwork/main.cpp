// draw-artwork OUTPUT_DIR: draws skin.jpg, right.jpg, zhuangbei.jpg and
// icon.png into OUTPUT_DIR, and each again at twice the pixels for screens
// at 200 % (skin@2x.jpg, ...). The same fonts give byte-identical files.
#include "image_files.h"
#include "pictures.h"
#include "text.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: draw-artwork OUTPUT_DIR\n";
    return 2;
  }
  try {
    const std::filesystem::path out = argv[1];
    if (!std::filesystem::is_directory(out)) {
      std::cerr << "draw-artwork: " << out.string() << " is not a directory\n";
      return 1;
    }
    artwork::require_font();
    struct Scale {
      int factor;
      const char* suffix;
    };
    for (const Scale scale : {Scale{1, ""}, Scale{2, "@2x"}}) {
      const std::string suffix = scale.suffix;
      artwork::write_jpeg(artwork::draw_skin(scale.factor), out / ("skin" + suffix + ".jpg"));
      artwork::write_jpeg(artwork::draw_side_panel(scale.factor),
                          out / ("right" + suffix + ".jpg"));
      artwork::write_jpeg(artwork::draw_reopen_button(scale.factor),
                          out / ("zhuangbei" + suffix + ".jpg"));
      artwork::write_png(artwork::draw_app_icon(scale.factor), out / ("icon" + suffix + ".png"));
    }
  } catch (const std::exception& error) {
    std::cerr << "draw-artwork: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
