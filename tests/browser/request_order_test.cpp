#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/navigation/request_order.h"

using browser::RequestOrder;

namespace {

// Two panes (any distinct addresses do) and a log of the requests issued.
class RequestOrderTest : public testing::Test {
 protected:
  void TearDown() override {
    order.Forget(&a);
    order.Forget(&b);
    order.Forget(&c);
  }
  std::function<void()> Log(const char* what) {
    return [this, what] { log.push_back(what); };
  }
  RequestOrder order;
  int a = 0, b = 0, c = 0;
  std::vector<std::string> log;
};

}  // namespace

TEST_F(RequestOrderTest, AnotherPanesRequestWaitsUntilTheFirstHasStarted) {
  order.Issue(&a, Log("a1"));
  order.Issue(&b, Log("b1"));
  order.Issue(&a, Log("a2"));  // behind b1, not past it
  EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
  order.Released(&b);  // not the one in flight: changes nothing
  EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
  order.Released(&a);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
  order.Released(&b);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2"}));
}

TEST_F(RequestOrderTest, APaneNeverWaitsForItself) {
  for (int i = 0; i < 300; ++i) order.Issue(&a, Log("a"));
  EXPECT_EQ(log.size(), 300u);
}

TEST_F(RequestOrderTest, AGonePaneOrOneThatNeverStartsHoldsNobodyUp) {
  order.Issue(&a, Log("a1"));
  order.Issue(&b, Log("b1"));
  order.Issue(&c, Log("c1"));
  order.Forget(&b);  // waiting, then gone
  order.Forget(&a);  // in flight, then gone
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1"}));
}

// A slow machine: the first request takes seconds to start (or to fail);
// the second still goes only after it.
TEST_F(RequestOrderTest, TheOrderHoldsHoweverLongTheFirstTakesToStart) {
  order.Issue(&a, Log("a1"));
  order.Issue(&b, Log("b1"));
  const gint64 start = g_get_monotonic_time();
  while (g_get_monotonic_time() - start < 2 * G_USEC_PER_SEC)
    g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
  order.Released(&a);  // started, refused or failed
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
}

// Once the first request is on its way, the next waits for the server's
// answer, but a server that keeps silent holds it up only briefly.
TEST_F(RequestOrderTest, ASentRequestHoldsTheNextUntilItsAnswerOrBriefly) {
  order.Issue(&a, Log("a1"));
  order.Issue(&b, Log("b1"));
  order.Sent(&a);
  order.Sent(&a);  // reported twice (let go, then started): one wait
  const gint64 start = g_get_monotonic_time();
  auto run_until_b = [&] {
    while (log.size() < 2 && g_get_monotonic_time() - start < 10 * G_USEC_PER_SEC)
      g_main_context_iteration(nullptr, TRUE);
  };
  run_until_b();
  const gint64 waited_ms = (g_get_monotonic_time() - start) / 1000;
  ASSERT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
  EXPECT_GE(waited_ms, RequestOrder::kAnswerWaitMs - 50);
  EXPECT_LT(waited_ms, RequestOrder::kMaxWaitMs);

  order.Issue(&a, Log("a2"));  // behind b1, which has not been answered
  EXPECT_EQ(log.size(), 2u);
  order.Sent(&b);
  EXPECT_EQ(log.size(), 2u);
  order.Released(&b);  // answered
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2"}));
}
