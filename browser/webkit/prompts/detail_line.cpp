/*
 * Puts the given words in brackets on their own line.
 */
#include "browser/detail_line.h"

namespace browser {

std::string DetailLine(const std::string& words) {
  return words.empty() ? "" : "\n（详细信息：" + words + "）";
}

}  // namespace browser
