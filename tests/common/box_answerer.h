// Answers the program's message boxes from inside their own loops, as a
// user pressing Enter would, and keeps what each one said. While it lives,
// every box that opens is answered; the tests read `boxes` afterwards.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "box_text.h"
#include "platform/application.h"

namespace box_text {

struct SeenBox {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;
};

class BoxAnswerer {
 public:
  BoxAnswerer() {
    id_ = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
          auto* app = platform::Application::Instance();
          if (app->open_boxes().empty()) return G_SOURCE_CONTINUE;
          GtkWidget* box = app->open_boxes().back();
          static_cast<BoxAnswerer*>(data)->boxes.push_back(
              {gtk_window_get_title(GTK_WINDOW(box)), Of(box), Buttons(box)});
          gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  ~BoxAnswerer() { g_source_remove(id_); }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  // The texts of the boxes answered so far, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const SeenBox& box : boxes) out.push_back(box.text);
    return out;
  }
  // The last box answered; an empty one when none was.
  SeenBox last() const { return boxes.empty() ? SeenBox{} : boxes.back(); }

  std::vector<SeenBox> boxes;

 private:
  guint id_ = 0;
};

}  // namespace box_text
