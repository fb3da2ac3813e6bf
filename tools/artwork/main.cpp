// draw-artwork OUTPUT_DIR: draws skin.jpg, right.jpg, zhuangbei.jpg and
// icon.png into OUTPUT_DIR. The same fonts give byte-identical files.
#include "image_files.h"
#include "pictures.h"
#include "text.h"

#include <exception>
#include <filesystem>
#include <iostream>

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
        artwork::write_jpeg(artwork::draw_skin(), out / "skin.jpg");
        artwork::write_jpeg(artwork::draw_side_panel(), out / "right.jpg");
        artwork::write_jpeg(artwork::draw_reopen_button(), out / "zhuangbei.jpg");
        artwork::write_png(artwork::draw_app_icon(), out / "icon.png");
    } catch (const std::exception& error) {
        std::cerr << "draw-artwork: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
