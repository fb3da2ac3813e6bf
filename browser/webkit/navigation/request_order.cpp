/*
 * Lets one pane's request out at a time and queues those of other panes in order of arrival. Sent
 * shortens the time limit of the request that is out; Released, Forget or the timer frees its
 * place and starts the next. The timer holds a plain pointer to this object, so the destructor
 * stops it.
 */
#include "browser/navigation/request_order.h"

#include <glib.h>

#include <algorithm>

namespace browser {

RequestOrder::~RequestOrder() { StopTimer(); }

void RequestOrder::Issue(const void* pane, std::function<void()> issue) {
  // A pane's later request replaces its earlier one in the engine anyway,
  // so a pane never waits for itself.
  if (waiting_.empty() && (!in_flight_ || in_flight_ == pane)) {
    // Set before issue runs, because issue may release the request at once.
    in_flight_ = pane;
    sent_ = false;
    StartTimer(kMaxWaitMs);
    issue();
    return;
  }
  waiting_.push_back({pane, std::move(issue)});
}

void RequestOrder::Forget(const void* pane) {
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                [&](const Waiting& w) { return w.pane == pane; }),
                 waiting_.end());
  // Comes after the removal above, or RunNext could start one of this pane's own waiting requests.
  Released(pane);
}

void RequestOrder::Sent(const void* pane) {
  if (in_flight_ != pane || sent_) return;
  sent_ = true;
  StartTimer(kAnswerWaitMs);
}

void RequestOrder::Released(const void* pane) {
  if (in_flight_ != pane) return;
  in_flight_ = nullptr;
  StopTimer();
  RunNext();
}

void RequestOrder::RunNext() {
  while (!in_flight_ && !waiting_.empty()) {
    // Taken off the queue before it runs, since issue may re-enter and change the queue.
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    in_flight_ = next.pane;
    sent_ = false;
    StartTimer(kMaxWaitMs);
    next.issue();  // may release at once (a request the engine drops)
  }
}

void RequestOrder::StartTimer(unsigned ms) {
  StopTimer();
  timer_ = g_timeout_add(
      ms,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<RequestOrder*>(data);
        // This source ends with the return below; a stale id would make StopTimer remove it again
        // when RunNext starts a new timer.
        self->timer_ = 0;
        self->in_flight_ = nullptr;
        self->RunNext();
        return G_SOURCE_REMOVE;
      },
      this);
}

void RequestOrder::StopTimer() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

}  // namespace browser
