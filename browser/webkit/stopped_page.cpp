/*
 * Builds the page shown for an address whose web process ended, with a reload label.
 */
#include "browser/stopped_page.h"

#include "browser/notice_page.h"

namespace browser {

std::string StoppedPageHtml(const std::string& address) {
  return NoticePageHtml({"网页已停止", "此网页已停止运行", {"显示网页的程序意外结束。"}, "", address,
                         "重新加载此网页"});
}

}  // namespace browser
