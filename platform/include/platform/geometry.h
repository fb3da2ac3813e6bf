// Pixel geometry of components: rectangles relative to the parent's client area.
#pragma once

namespace platform {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }   // one past the last column
  int bottom() const { return top + height; }  // one past the last row
  bool Contains(int x, int y) const { return x >= left && x < right() && y >= top && y < bottom(); }
  bool operator==(const Rect&) const = default;
};

// The part of `a` that lies inside `b` (empty when they do not meet).
inline Rect Intersection(const Rect& a, const Rect& b) {
  const int left = a.left > b.left ? a.left : b.left;
  const int top = a.top > b.top ? a.top : b.top;
  const int right = a.right() < b.right() ? a.right() : b.right();
  const int bottom = a.bottom() < b.bottom() ? a.bottom() : b.bottom();
  if (right <= left || bottom <= top) return {left, top, 0, 0};
  return {left, top, right - left, bottom - top};
}

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// The top-left corner that centres a window of `window` size on a screen of
// `screen` size: rounded down, never negative.
inline Point CentreOnScreen(int screen_width, int screen_height, int window_width,
                            int window_height) {
  auto half = [](int free_space) {
    // Integer division truncates towards zero; free space below zero is
    // clamped anyway, so floor and truncation agree where it matters.
    return free_space <= 0 ? 0 : free_space / 2;
  };
  return {half(screen_width - window_width), half(screen_height - window_height)};
}

}  // namespace platform
