// Keeps the panes' own requests in the order the program makes them.
//
// Every pane's first page load races through the shared web process and
// the network process's connections, so two panes told to open addresses
// one right after the other could reach the servers in either order. A
// pane's request waits while the request another pane was given before it
// has not been answered: the server's first reply to it (a redirect or the
// page's start) is the only sure sign that the server has it. It never
// waits for a page: once the first request is on its way, a server that
// does not answer within kAnswerWaitMs holds the next one up no longer. A
// request refused or failed, a pane gone or a web process ended lets the
// next one go at once; however slow the machine, the order holds. Only a
// request the engine never reports on at all is given up on, after a long
// limit, so that nothing waits for ever.
#pragma once

#include <deque>
#include <functional>

namespace browser {

class RequestOrder {
 public:
  static constexpr unsigned kMaxWaitMs = 20000;
  static constexpr unsigned kAnswerWaitMs = 1500;

  RequestOrder() = default;
  ~RequestOrder();
  RequestOrder(const RequestOrder&) = delete;
  RequestOrder& operator=(const RequestOrder&) = delete;

  // Runs `issue` for `pane` now, or after the requests waiting before it.
  void Issue(const void* pane, std::function<void()> issue);
  // `pane`'s request is on its way to its server: the next request goes at
  // its answer, or kAnswerWaitMs from now if none has come.
  void Sent(const void* pane);
  // `pane`'s request has been answered, refused or dropped, or the pane is
  // gone: the next request may go.
  void Released(const void* pane);
  // `pane` is going away: its waiting requests are dropped.
  void Forget(const void* pane);

 private:
  void RunNext();
  void StartTimer(unsigned ms);
  void StopTimer();

  struct Waiting {
    const void* pane;
    std::function<void()> issue;
  };
  const void* in_flight_ = nullptr;
  bool sent_ = false;
  unsigned timer_ = 0;
  std::deque<Waiting> waiting_;
};

}  // namespace browser
