#include "text.h"

#include <pango/pangocairo.h>

#include <memory>
#include <stdexcept>

namespace artwork {
namespace {

struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* description) const {
    pango_font_description_free(description);
  }
};
struct AttrListDeleter {
  void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};

using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;
using FontPtr = std::unique_ptr<PangoFont, GObjectDeleter>;
using PangoContextPtr = std::unique_ptr<PangoContext, GObjectDeleter>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListDeleter>;
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, FontOptionsDeleter>;
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GStringPtr = std::unique_ptr<char, GFreeDeleter>;

// Unhinted outlines, unhinted metrics, unrounded glyph positions: ink extents
// then scale linearly with the font size, which the size solving below relies
// on, and the output does not depend on a hinting setting of the machine.
void set_plain_rendering(PangoContext* context) {
  FontOptionsPtr options(cairo_font_options_create());
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options.get());
  pango_context_set_round_glyph_positions(context, FALSE);
}

struct Ink {
  double x;
  double y;
  double width;
  double height;
};

// Ink is measured at this many times the final size (times the canvas's
// own scale), so boxes are exact to 1/kInkScale device pixel; mask values
// below kInkThreshold (of 255) are too faint to show once scaled down and
// are not counted as ink.
constexpr int kInkScale = 8;
constexpr int kInkThreshold = 64;

// A one-line layout of some markup whose size and letter spacing can be
// changed and whose ink box can be measured.
class TextLayout {
 public:
  TextLayout(cairo_t* cr, const std::string& markup, const TextStyle& style)
      : layout_(pango_cairo_create_layout(cr)),
        ink_scale_(kInkScale * device_scale(cr)),
        bold_(style.bold) {
    set_plain_rendering(pango_layout_get_context(layout_.get()));
    pango_layout_context_changed(layout_.get());

    PangoAttrList* attrs = nullptr;
    char* text = nullptr;
    GError* error = nullptr;
    if (!pango_parse_markup(markup.c_str(), -1, 0, &attrs, &text, nullptr, &error)) {
      ErrorPtr owned(error);
      throw std::runtime_error("bad text markup \"" + markup + "\": " + owned->message);
    }
    markup_attrs_.reset(attrs);
    GStringPtr owned_text(text);
    pango_layout_set_text(layout_.get(), owned_text.get(), -1);
  }

  void set_size(double pixels, double letter_spacing) {
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), kFontFamily);
    pango_font_description_set_weight(description.get(),
                                      bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(description.get(), pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout_.get(), description.get());

    AttrListPtr attrs(pango_attr_list_copy(markup_attrs_.get()));
    if (!attrs) attrs.reset(pango_attr_list_new());
    pango_attr_list_insert(
        attrs.get(), pango_attr_letter_spacing_new(static_cast<int>(letter_spacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout_.get(), attrs.get());
  }

  // The ink box in layout pixels, as the glyphs actually rasterise: pango's
  // own ink extents come from the font's metrics and can miss the drawn
  // outline by most of a pixel, so the layout is rendered at kInkScale
  // times the size into a scratch mask and the covered area is measured.
  Ink ink() const {
    PangoRectangle estimate{};
    pango_layout_get_pixel_extents(layout_.get(), &estimate, nullptr);
    if (estimate.width <= 0 || estimate.height <= 0) {
      throw std::runtime_error("text has no visible ink");
    }
    constexpr int margin = 3;
    const int left = estimate.x - margin;
    const int top = estimate.y - margin;
    const int width = (estimate.width + 2 * margin) * ink_scale_;
    const int height = (estimate.height + 2 * margin) * ink_scale_;

    CairoSurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    CairoContextPtr cr(cairo_create(mask.get()));
    cairo_scale(cr.get(), ink_scale_, ink_scale_);
    cairo_translate(cr.get(), -left, -top);
    fill_outlines(cr.get());
    cairo_surface_flush(mask.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      throw std::runtime_error(std::string("cannot measure text: ") +
                               cairo_status_to_string(cairo_status(cr.get())));
    }

    const unsigned char* data = cairo_image_surface_get_data(mask.get());
    const int stride = cairo_image_surface_get_stride(mask.get());
    int min_x = width, max_x = -1, min_y = height, max_y = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (data[y * stride + x] < kInkThreshold) continue;
        if (x < min_x) min_x = x;
        if (x > max_x) max_x = x;
        if (y < min_y) min_y = y;
        if (y > max_y) max_y = y;
      }
    }
    if (max_x < 0) throw std::runtime_error("text has no visible ink");
    if (min_x == 0 || min_y == 0 || max_x == width - 1 || max_y == height - 1) {
      throw std::runtime_error("text ink reaches past its measuring area");
    }
    return {left + static_cast<double>(min_x) / ink_scale_,
            top + static_cast<double>(min_y) / ink_scale_,
            static_cast<double>(max_x - min_x + 1) / ink_scale_,
            static_cast<double>(max_y - min_y + 1) / ink_scale_};
  }

  // Solves the font size for an ink height of `pixels`, leaving no spacing.
  void fit_height(double pixels) {
    double size = 100.0;
    for (int round = 0; round < 4; ++round) {
      set_size(size, 0.0);
      size *= pixels / ink().height;
    }
    size_ = size;
    set_size(size_, 0.0);
  }

  // Solves the letter spacing for an ink width of `pixels` (secant steps:
  // the width grows linearly with the spacing).
  void widen_to(double pixels) {
    double low = 0.0;
    double low_width = ink().width;
    double high = 4.0;
    for (int round = 0; round < 4; ++round) {
      set_size(size_, high);
      const double high_width = ink().width;
      if (high_width == low_width) break;
      const double next = low + (high - low) * (pixels - low_width) / (high_width - low_width);
      low = high;
      low_width = high_width;
      high = next;
    }
    set_size(size_, high);
  }

  // Shows the layout with its ink box mapped exactly onto the pixel box.
  void show(cairo_t* cr, double left, double top, double width, double height, Rgb colour) const {
    const Ink box = ink();
    SavedState saved(cr);
    cairo_translate(cr, left, top);
    cairo_scale(cr, width / box.width, height / box.height);
    cairo_translate(cr, -box.x, -box.y);
    set_colour(cr, colour);
    // No pango_cairo_update_layout here: re-laying out under the squeezed
    // matrix would move the glyphs away from the extents just measured.
    fill_outlines(cr);
  }

 private:
  // Glyphs are filled as outlines rather than shown as glyphs: cairo puts
  // shown glyphs on whole pixels, which would shift each one by up to half
  // a pixel from where it was measured.
  void fill_outlines(cairo_t* cr) const {
    cairo_new_path(cr);
    pango_cairo_layout_path(cr, layout_.get());
    cairo_fill(cr);
  }

  LayoutPtr layout_;
  int ink_scale_;
  AttrListPtr markup_attrs_;
  bool bold_;
  double size_ = 0.0;
};

}  // namespace

void require_font() {
  PangoFontMap* map = pango_cairo_font_map_get_default();  // owned by pango
  PangoContextPtr context(pango_font_map_create_context(map));
  FontDescriptionPtr wanted(pango_font_description_from_string(kFontFamily));
  FontPtr font(pango_font_map_load_font(map, context.get(), wanted.get()));
  if (font) {
    FontDescriptionPtr got(pango_font_describe(font.get()));
    const char* family = pango_font_description_get_family(got.get());
    if (family && g_ascii_strcasecmp(family, kFontFamily) == 0) return;
  }
  throw std::runtime_error(std::string("the font \"") + kFontFamily +
                           "\" is not installed (Debian package fonts-noto-cjk)");
}

void draw_text_filling(cairo_t* cr, const std::string& markup, const TextStyle& style, Box box) {
  TextLayout layout(cr, markup, style);
  layout.fit_height(box.height());
  if (layout.ink().width < box.width()) layout.widen_to(box.width());
  layout.show(cr, box.left, box.top, box.width(), box.height(), style.colour);
}

void draw_text_centred(cairo_t* cr, const std::string& markup, const TextStyle& style, Box box) {
  TextLayout layout(cr, markup, style);
  layout.fit_height(box.height());
  const double width = layout.ink().width;
  layout.show(cr, box.centre_x() - width / 2, box.top, width, box.height(), style.colour);
}

}  // namespace artwork
