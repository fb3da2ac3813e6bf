#include "browser/pages/stopped_page.h"

#include "browser/pages/notice_page.h"
#include "browser/processes/memory_limit.h"

namespace browser {

std::string StoppedPageHtml(const std::string& address, StopCause cause) {
  switch (cause) {
    case StopCause::kStalled:
      return NoticePageHtml(
          {"网页已停止",
           "此网页长时间没有响应，已被停止",
           {"网页中的脚本一直在运行，使整个程序无法响应，所以程序结束了显示网页的进程。"},
           "",
           address,
           "重新加载此网页"});
    case StopCause::kOutOfMemory:
      return NoticePageHtml(
          {"网页已停止",
           "此网页占用的内存过多，已被停止",
           {"显示网页的进程占用的内存超过了 " + std::to_string(kWebProcessMemoryLimitMb / 1024) +
            " GB 的上限，程序已将它结束，以保护电脑和其他网页。"},
           "",
           address,
           "重新加载此网页"});
    case StopCause::kEnded: break;
  }
  return NoticePageHtml({"网页已停止",
                         "此网页已停止运行",
                         {"显示网页的程序意外结束。"},
                         "",
                         address,
                         "重新加载此网页"});
}

}  // namespace browser
