/*
 * Assembles the desktop's prompts around a single placement object, which the save dialogs, the
 * page dialogs and the returned set share.
 */
#include "browser/desktop_prompts/desktop_prompts.h"

namespace browser {

Prompts DesktopPrompts() {
  auto placement = std::make_shared<CentredOverPane>();
  return {std::make_shared<SaveDialogs>(placement),
          std::make_shared<NoticeBoxes>(),
          placement,
          std::make_shared<DesktopPrograms>(),
          std::make_shared<ProgressWindows>(),
          std::make_shared<StallBoxes>(),
          std::make_shared<PageDialogBoxes>(placement)};
}

}  // namespace browser
