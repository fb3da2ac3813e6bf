// Keeps the panes' own requests in the order the program makes them.
//
// Every pane's first page load races through the shared web process, so two
// panes told to open addresses one right after the other could reach the
// servers in either order. A pane's request waits while the request another
// pane was given before it has not yet been let go (the engine told to load
// it); it never waits for a page. The earlier request releases it when it is
// let go or starts, is refused or fails, when its pane goes away or its web
// process ends; however slow the machine, the order holds. Only a request
// the engine never reports on at all is given up on, after a long limit, so
// that nothing waits for ever.
#pragma once

#include <deque>
#include <functional>

namespace browser {

class RequestOrder {
 public:
  static constexpr unsigned kMaxWaitMs = 20000;

  static RequestOrder& Instance();
  ~RequestOrder();

  // Runs `issue` for `pane` now, or after the requests waiting before it.
  void Issue(const void* pane, std::function<void()> issue);
  // `pane`'s request has started to load, been refused or dropped, or the
  // pane is gone: the next request may go.
  void Released(const void* pane);
  // `pane` is going away: its waiting requests are dropped.
  void Forget(const void* pane);

 private:
  void RunNext();
  void StartTimer();
  void StopTimer();

  struct Waiting {
    const void* pane;
    std::function<void()> issue;
  };
  const void* in_flight_ = nullptr;
  unsigned timer_ = 0;
  std::deque<Waiting> waiting_;
};

}  // namespace browser
