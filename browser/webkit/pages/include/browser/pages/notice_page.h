// The look of the pages a pane shows of its own (a stopped page, a failed
// load): a heading, a few lines and one link, centred, in Chinese.
#pragma once

#include <string>
#include <vector>

namespace browser {

struct NoticePage {
  std::string title;  // the document's title
  std::string heading;
  std::vector<std::string> lines;  // plain text, escaped here
  std::string detail;              // the engine's own words, small, after the lines
  std::string link_href;           // the address the link opens
  std::string link_text;
  std::string link_id = "reload";
};

std::string NoticePageHtml(const NoticePage& page);

}  // namespace browser
