/*
 * Turns a failed page load into an HTML page for the user. An error is first reduced to a
 * LoadFailure kind, which then selects the heading and the explanation. These are combined with
 * the address and any technical detail into a notice page.
 */
#include "browser/failure_page.h"

#include <gio/gio.h>

#include "browser/notice_page.h"

namespace browser {

// The domain is tested before the code, because code numbers have meaning only within their
// domain. No error at all counts as Other.
LoadFailure ClassifyLoadError(const GError* error) {
  if (!error) return LoadFailure::Other;
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::ServerNotFound;
  if (error->domain == G_TLS_ERROR) return LoadFailure::CertificateNotTrusted;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailure::Refused;
      case G_IO_ERROR_TIMED_OUT: return LoadFailure::TimedOut;
      case G_IO_ERROR_HOST_NOT_FOUND: return LoadFailure::ServerNotFound;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_NOT_CONNECTED:
        return LoadFailure::NoConnection;
      default: return LoadFailure::Other;
    }
  }
  return LoadFailure::Other;
}

const char* FailureHeading(LoadFailure kind) {
  switch (kind) {
    case LoadFailure::NoConnection: return "无法连接到网络";
    case LoadFailure::ServerNotFound: return "找不到服务器";
    case LoadFailure::TimedOut: return "连接超时";
    case LoadFailure::Refused: return "服务器拒绝了连接";
    case LoadFailure::CertificateNotTrusted: return "网站的证书不受信任";
    // ClassifyLoadError doesn't return this kind, so a caller has to choose it. It shares the
    // general heading but has its own explanation.
    case LoadFailure::EngineEnded:
    case LoadFailure::Other: return "无法打开此网页";
  }
  // Reached only by a value outside the listed kinds; the switch has no default, which lets
  // compilers warn when a new kind is left out.
  return "无法打开此网页";
}

namespace {

const char* Explanation(LoadFailure kind) {
  switch (kind) {
    case LoadFailure::NoConnection: return "请检查网线或无线网络是否已连接，然后重新加载。";
    case LoadFailure::ServerNotFound: return "网址中的服务器名称无法识别。请检查网络连接和网址是否正确。";
    case LoadFailure::TimedOut: return "服务器长时间没有响应，可能正忙或网络很慢。请稍后重新加载。";
    case LoadFailure::Refused: return "服务器没有接受连接，可能暂时停止了服务。请稍后重新加载。";
    case LoadFailure::CertificateNotTrusted:
      return "无法确认此网站的身份，为保护您的信息，网页没有打开。";
    case LoadFailure::EngineEnded:
      return "打开此网页时，显示网页的程序意外结束（例如网页要转到本机上的文件，这是不允许的）。";
    case LoadFailure::Other: return "加载网页时出错。请稍后重新加载。";
  }
  return "";
}

}  // namespace

// With no detail its label is left out too, so it never stands alone.
std::string FailurePageHtml(LoadFailure kind, const std::string& address, const std::string& detail) {
  NoticePage page{"无法打开网页", FailureHeading(kind), {Explanation(kind), "网址：" + address},
                  detail.empty() ? "" : "详细信息：" + detail, address, "重新加载"};
  return NoticePageHtml(page);
}

}  // namespace browser
