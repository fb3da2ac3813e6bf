// Failed loads: the pane's own page in place of the engine's, the event that
// reports the failure, and the waits between a pane's retries.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "browser/pages/load_retry.h"
#include "browser/pane_keys.h"
#include "browser/prompts.h"
#include "browser/webkit_pane.h"
#include "browser/webkit_pane_factory.h"
#include "test_support.h"

namespace browser {
namespace {

using testing::PaneWindow;
using testing::RunUntil;

// Drives the handling of failed loads from the retry timer up to a live pane. The LoadRetry cases
// count attempts through a callback and emit the network monitor's signal by hand, so no real
// network change is needed. The LoadFailureTest cases point a pane at a refused port or at the
// test server and let its callbacks append to one event list, whose order and length then show
// what a load reported. Between the two, a table feeds error codes straight to ClassifyLoadError
// and FailurePageHtml, without a load.
TEST(LoadRetryTest, WaitsFiveSecondsThenDoublesUpToFiveMinutes) {
  // The wait is 5 s doubled per attempt, so attempt 5 gives 160; attempt 6 would give 320 and is
  // held at 300.
  const unsigned expected[] = {5, 10, 20, 40, 80, 160, 300, 300, 300};
  for (unsigned attempt = 0; attempt < std::size(expected); ++attempt)
    EXPECT_EQ(RetryDelaySeconds(attempt), expected[attempt]) << "attempt " << attempt;
  // A thousand doublings fit no integer type, so the cap has to hold for counts far past the point
  // where it is first reached.
  EXPECT_EQ(RetryDelaySeconds(1000), 300u);
}

TEST(LoadRetryTest, TriesAtOnceWhenTheNetworkComesBackAndOnlyWhileWaiting) {
  int attempts = 0;
  LoadRetry retry([&] { ++attempts; }, {});
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  // Emission runs the connected handlers before it returns, so the count can be checked on the
  // next line without running the main loop.
  g_signal_emit_by_name(monitor, "network-changed", TRUE);
  EXPECT_EQ(attempts, 0) << "nothing had failed";
  retry.Failed();  // the next attempt due in 5 s
  EXPECT_TRUE(retry.waiting());
  // Losing the network must not use up the pending attempt: the TRUE signal that follows still has
  // one to bring forward.
  g_signal_emit_by_name(monitor, "network-changed", FALSE);
  EXPECT_EQ(attempts, 0) << "the network went away";
  g_signal_emit_by_name(monitor, "network-changed", TRUE);
  EXPECT_EQ(attempts, 1) << "the network came back: at once";
  EXPECT_FALSE(retry.waiting());
  retry.Failed();
  retry.Stop();  // the page came
  g_signal_emit_by_name(monitor, "network-changed", TRUE);
  EXPECT_EQ(attempts, 1);
}

TEST(LoadRetryTest, AfterAnEndWaitsEachWaitInTurnThenStopsWhateverTheNetwork) {
  using std::chrono::milliseconds;
  // Growing lengths, so that a repeat of an earlier, shorter wait shows up in the elapsed time
  // checked below.
  const std::vector<milliseconds> waits = {milliseconds(100), milliseconds(300), milliseconds(500)};
  int attempts = 0;
  LoadRetry retry([&] { ++attempts; }, waits);
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  for (int end = 0; end < 3; ++end) {
    SCOPED_TRACE(end);
    const gint64 ended_us = g_get_monotonic_time();
    ASSERT_TRUE(retry.Ended());
    g_signal_emit_by_name(monitor, "network-changed", TRUE);
    EXPECT_EQ(attempts, end) << "the network came back, but it did not end the page";
    ASSERT_TRUE(RunUntil([&] { return attempts == end + 1; }));
    EXPECT_GE(g_get_monotonic_time() - ended_us, waits[end].count() * 1000);
    // Stop() does not give used waits back: the next Ended() takes the next length, and a fourth
    // one returns false.
    retry.Stop();  // the page loaded again, and then ended again
  }
  // Every wait used: the page stays as it is.
  EXPECT_FALSE(retry.Ended());
  EXPECT_FALSE(retry.waiting());
  // Longer than the longest wait of 0.5 s, so a timer still pending would have fired by now.
  testing::RunFor(0.8);
  EXPECT_EQ(attempts, 3);
  // A failure of the network is still tried again.
  retry.Failed();
  // Failed() keeps its own schedule apart from the used-up list, and the signal brings its attempt
  // forward instead of leaving it to the timer.
  g_signal_emit_by_name(monitor, "network-changed", TRUE);
  EXPECT_EQ(attempts, 4);
}

// An address on loopback where nothing listens.
std::string RefusedAddress() {
  GSocket* socket =
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the kernel choose a free port, which is read back from the bound socket below.
  GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(socket, any, FALSE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
  const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(any);
  g_object_unref(loopback);
  g_object_unref(socket);  // closed: the port is free, nothing listens
  return "http://127.0.0.1:" + std::to_string(port) + "/gaozhong/personal/main.aspx";
}

// A pane made by the WebKit factory in a window, with each callback appending a short word to
// `events`. Cases clear the list between loads and compare it whole or look at its last entry.
class LoadFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pane = factory.Create("w");
    window.Put(*pane, 0, 0, 800, 600);
    pane->OnBeforeNavigate = [this](BeforeNavigateArgs& a) { events.push_back("before " + a.url); };
    pane->OnLoadBegin = [this] { events.push_back("begin"); };
    pane->OnLoadComplete = [this] { events.push_back("complete"); };
    pane->OnLoadError = [this] {
      events.push_back("error");
      ++errors;
    };
  }
  WebKitPane& webkit() { return static_cast<WebKitPane&>(*pane); }

  WebKitPaneFactory factory{DesktopPrompts()};
  PaneWindow window;
  // Declared after the factory and the window, so it is destroyed before both.
  std::unique_ptr<Pane> pane;
  std::vector<std::string> events;
  // Kept apart from `events`, so the total survives a clear() and a case can wait for its second
  // error.
  int errors = 0;
};

TEST_F(LoadFailureTest, ARefusedLoadShowsOurPageAndReportsAnErrorNotCompletion) {
  const std::string address = RefusedAddress();
  pane->Navigate(address);
  ASSERT_TRUE(RunUntil([&] { return errors == 1 && webkit().shows_failure(); }));
  // Our page loads without events of its own: nothing after the error.
  ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*pane) == "无法打开网页"; }));
  // Leaves time for a late "complete" from the failure page to arrive and break the comparison
  // below.
  testing::RunFor(0.5);
  EXPECT_EQ(events, (std::vector<std::string>{"before " + address, "begin", "error"}));
  EXPECT_EQ(pane->Location(), address) << "the pane's address stays the failed one";
  EXPECT_EQ(testing::RunScriptValue(*pane, "document.querySelector('h2').textContent"),
            "服务器拒绝了连接");
  EXPECT_EQ(testing::RunScriptValue(*pane, "document.getElementById('reload').textContent"),
            "重新加载");
  EXPECT_EQ(testing::RunScriptValue(*pane, "document.getElementById('reload').href"), address);

  // Reloading tries the failed address again, as a new load of the page.
  events.clear();
  pane->Refresh();
  ASSERT_TRUE(RunUntil([&] { return errors == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"before " + address, "begin", "error"}));
}

TEST_F(LoadFailureTest, EachKindOfFailureIsNamedInPlainWords) {
  struct Row {
    GQuark domain;
    int code;
    LoadFailure kind;
    const char* heading;
  } rows[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::Refused, "服务器拒绝了连接"},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::ServerNotFound, "找不到服务器"},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadFailure::TimedOut, "连接超时"},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, LoadFailure::NoConnection, "无法连接到网络"},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, LoadFailure::CertificateNotTrusted,
       "网站的证书不受信任"},
      {G_IO_ERROR, G_IO_ERROR_FAILED, LoadFailure::Other, "无法打开此网页"},
  };
  for (const auto& row : rows) {
    GError* error = g_error_new_literal(row.domain, row.code, "engine words");
    EXPECT_EQ(ClassifyLoadError(error), row.kind) << row.heading;
    const std::string html =
        FailurePageHtml(row.kind, "http://example.cn/a?b=1&c=2", error->message);
    EXPECT_NE(html.find(row.heading), std::string::npos) << row.heading;
    EXPECT_NE(html.find("http://example.cn/a?b=1&amp;c=2"), std::string::npos)
        << "the address, escaped";
    // The engine's English comes last, after the Chinese.
    EXPECT_GT(html.find("engine words"), html.find("网址：")) << row.heading;
    g_error_free(error);
  }
}

TEST_F(LoadFailureTest, ServerErrorsAndBrokenAnswersAreToldInChineseFirst) {
  testing::TestServer server;
  struct Row {
    const char* path;
    const char* shown;  // our heading, or the title of the server's own page
    // An error status alone does not make a row fail: with `own` in the query the server's page is
    // shown and the load completes.
    bool failed;
  } rows[] = {
      {"/status?code=500", "服务器出错（500）", true},
      {"/status?code=503", "服务器出错（503）", true},
      {"/status?code=404", "找不到此网页（404）", true},
      {"/status?code=500&own=oops", "own oops", false},
      {"/status?code=404&own=gone", "own gone", false},
      {"/hang-up", "连接意外中断", true},
      {"/huge-header", "服务器的回应无法识别", true},
      {"/redirect-loop", "网页转向的次数过多", true},
      {"/to-port?p=25", "此网址的端口不允许访问", true},
      {"/to-data", "网页转向了不允许打开的地址", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    events.clear();
    const int errors_before = errors;
    const std::string address = server.Url(row.path);
    pane->Navigate(address);
    // An end event alone is not enough: after an error the pane goes on to load its failure page,
    // so the view must be idle too.
    ASSERT_TRUE(RunUntil([&] {
      return !events.empty() && (events.back() == "error" || events.back() == "complete") &&
             !webkit_web_view_is_loading(testing::ViewOf(*pane));
    }));
    testing::RunFor(0.3);
    if (row.failed) {
      EXPECT_EQ(events.back(), "error");
      EXPECT_EQ(errors, errors_before + 1);
      ASSERT_TRUE(RunUntil([&] { return testing::PageTitle(*pane) == "无法打开网页"; }))
          << testing::PageTitle(*pane) << " at " << pane->Location();
      EXPECT_EQ(testing::RunScriptValue(*pane, "document.querySelector('h2').textContent"),
                row.shown);
      // The engine's (English) words come after ours, small.
      const std::string detail =
          testing::RunScriptValue(*pane, "document.querySelector('.detail').textContent");
      EXPECT_EQ(detail.rfind("详细信息：", 0), 0u) << detail;
    } else {
      EXPECT_EQ(events.back(), "complete");
      EXPECT_EQ(errors, errors_before);
      EXPECT_EQ(testing::PageTitle(*pane), row.shown);
    }
    // Complete and error counted together must give 1: a failure page that raised its own
    // "complete" would make it 2.
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete") +
                  std::count(events.begin(), events.end(), "error"),
              1)
        << "one end per load";
  }
}

}  // namespace
}  // namespace browser
