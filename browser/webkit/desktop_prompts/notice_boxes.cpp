/*
 * Shows a notice as a message box owned by the parent window and passes the caller's closed
 * callback along with it.
 */
#include <glib.h>

#include <optional>
#include <utility>

#include "browser/desktop_prompts/desktop_prompts.h"
#include "support/message_box.h"

namespace browser {

void NoticeBoxes::Show(GtkWindow* parent, const std::string& text, std::function<void()> closed) {
  // May be null, from which no std::string can be built.
  const gchar* title = g_get_application_name();
  support::ShowMessageBox(
      support::BuildMessageBox({.look = support::MessageBoxLook::kNotice,
                                .owner = parent,
                                .title = title ? std::optional<std::string>(title) : std::nullopt,
                                .text = text}),
      std::move(closed));
}

}  // namespace browser
