/*
 * Turns a failed load into a page for the user. ClassifyLoadError reduces a GError to a
 * LoadFailure by domain and code, and by words in the message where the code says too little.
 * FailureHeading and Explanation give the Chinese texts for a kind, and FailurePageHtml joins them
 * with the address and passes them to NoticePageHtml. HttpError, EngineEnded and BlockedRedirect
 * are not results of ClassifyLoadError; a caller has to choose them itself.
 */
#include "browser/pages/failure_page.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstring>

#include "browser/pages/notice_page.h"

namespace browser {
namespace {

// The search is case-sensitive and for the exact words, so a message worded differently or
// translated does not match. An error without a message matches nothing.
bool MessageIs(const GError* error, const char* words) {
  return error->message && std::strstr(error->message, words) != nullptr;
}

}  // namespace

LoadFailure ClassifyLoadError(const GError* error) {
  if (!error) return LoadFailure::Other;
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::ServerNotFound;
  if (error->domain == G_TLS_ERROR) return LoadFailure::CertificateNotTrusted;
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT))
    return LoadFailure::BlockedPort;
  // Every code of this domain returns inside the switch, so the message tests further down never
  // see a libsoup error.
  if (error->domain == SOUP_SESSION_ERROR) {
    switch (error->code) {
      case SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS:
      case SOUP_SESSION_ERROR_TOO_MANY_RESTARTS: return LoadFailure::TooManyRedirects;
      case SOUP_SESSION_ERROR_PARSING:
      case SOUP_SESSION_ERROR_ENCODING:
      case SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION:
      case SOUP_SESSION_ERROR_REDIRECT_BAD_URI: return LoadFailure::BadResponse;
      default: return LoadFailure::Other;
    }
  }
  // An answer too big to read comes as a broken input; its words tell it.
  if (MessageIs(error, "Header too big")) return LoadFailure::BadResponse;
  // Must come after the test for an oversized header, which could otherwise leave here by its
  // code: PARTIAL_INPUT, for instance, gives ConnectionLost. Codes not listed go on to the message
  // tests below.
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailure::Refused;
      case G_IO_ERROR_TIMED_OUT: return LoadFailure::TimedOut;
      case G_IO_ERROR_HOST_NOT_FOUND: return LoadFailure::ServerNotFound;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NOT_CONNECTED: return LoadFailure::NoConnection;
      // GLib gives this code the same value as G_IO_ERROR_BROKEN_PIPE, so the case covers both,
      // and a second case for the other name would not compile.
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_PARTIAL_INPUT: return LoadFailure::ConnectionLost;
      default: break;
    }
  }
  // The engine's own limit on redirects comes as a plain network error; its
  // words are the only sign of it.
  if (MessageIs(error, "redirect")) return LoadFailure::TooManyRedirects;
  if (MessageIs(error, "terminated unexpectedly")) return LoadFailure::ConnectionLost;
  return LoadFailure::Other;
}

std::string FailureHeading(LoadFailure kind, unsigned http_status) {
  switch (kind) {
    case LoadFailure::NoConnection: return "无法连接到网络";
    case LoadFailure::ServerNotFound: return "找不到服务器";
    case LoadFailure::TimedOut: return "连接超时";
    case LoadFailure::Refused: return "服务器拒绝了连接";
    case LoadFailure::CertificateNotTrusted: return "网站的证书不受信任";
    case LoadFailure::ConnectionLost: return "连接意外中断";
    case LoadFailure::BadResponse: return "服务器的回应无法识别";
    case LoadFailure::TooManyRedirects: return "网页转向的次数过多";
    case LoadFailure::HttpError: {
      // Short: the side panel is narrow.
      const std::string code = "（" + std::to_string(http_status) + "）";
      // 404 and 410 are tested first because they are below 500 too: 410 gives the not-found
      // heading, 403 the refused one and 503 the server error.
      if (http_status == 404 || http_status == 410) return "找不到此网页" + code;
      if (http_status < 500) return "服务器拒绝了此请求" + code;
      return "服务器出错" + code;
    }
    case LoadFailure::BlockedPort: return "此网址的端口不允许访问";
    case LoadFailure::BlockedRedirect: return "网页转向了不允许打开的地址";
    case LoadFailure::EngineEnded:
    case LoadFailure::Other: return "无法打开此网页";
  }
  // Reached only for a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new kind lacks its heading.
  return "无法打开此网页";
}

namespace {

// Splits HttpError at the same statuses as FailureHeading; change both together, or the heading
// and the explanation will disagree.
std::string Explanation(LoadFailure kind, unsigned http_status) {
  switch (kind) {
    case LoadFailure::NoConnection: return "请检查网线或无线网络是否已连接，然后重新加载。";
    case LoadFailure::ServerNotFound:
      return "网址中的服务器名称无法识别。请检查网络连接和网址是否正确。";
    case LoadFailure::TimedOut: return "服务器长时间没有响应，可能正忙或网络很慢。请稍后重新加载。";
    case LoadFailure::Refused:
      return "无法连接到服务器：服务器没有接受连接，可能暂时停止了服务。请稍后重新加载。";
    case LoadFailure::CertificateNotTrusted:
      return "无法确认此网站的身份，为保护您的信息，网页没有打开。";
    case LoadFailure::ConnectionLost: return "服务器还没有发完网页，连接就断开了。请稍后重新加载。";
    case LoadFailure::BadResponse:
      return "服务器发来的回应不符合规范（例如回应头过大），无法显示。请稍后重新加载，或告知网站管"
             "理员。";
    case LoadFailure::TooManyRedirects:
      return "服务器把网页不停地转到别的地址，无法打开。请稍后重新加载，或告知网站管理员。";
    case LoadFailure::HttpError:
      if (http_status == 404 || http_status == 410)
        return "服务器上没有这个网页（错误代码 " + std::to_string(http_status) +
               "）。请检查网址是否正确。";
      if (http_status < 500)
        return "服务器没有接受此请求，也没有说明原因（错误代码 " + std::to_string(http_status) +
               "）。";
      return "服务器处理此网页时出错，没有发来网页（错误代码 " + std::to_string(http_status) +
             "）。请稍后重新加载。";
    case LoadFailure::EngineEnded:
      return "打开此网页时，显示网页的程序意外结束（例如网页要转到本机上的文件，这是不允许的）。";
    case LoadFailure::BlockedPort:
      return "网址中的端口留给邮件等其他服务使用，为安全起见，网页不能通过它打开。请告知网站管理员"
             "。";
    case LoadFailure::BlockedRedirect:
      return "服务器把网页转到了本程序不打开的地址（以“data:”或“blob:"
             "”开头），网页没有打开。请告知网站"
             "管理员。";
    case LoadFailure::Other: return "加载网页时出错。请稍后重新加载。";
  }
  return "";
}

}  // namespace

std::string FailurePageHtml(LoadFailure kind, const std::string& address, const std::string& detail,
                            unsigned http_status) {
  // The values go in by position, so their order must follow NoticePage. The address is given
  // twice, once labelled in the text and once bare; an empty detail also drops its label.
  NoticePage page{"无法打开网页",
                  FailureHeading(kind, http_status),
                  {Explanation(kind, http_status), "网址：" + address},
                  detail.empty() ? "" : "详细信息：" + detail,
                  address,
                  "重新加载"};
  return NoticePageHtml(page);
}

}  // namespace browser
