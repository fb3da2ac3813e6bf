// Downloads: a response the pane cannot show, or one the server sends as an
// attachment, is saved to a file the user picks (see download.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "browser/downloads/download_notification.h"
#include "browser/downloads/save_question_queue.h"
#include "browser/prompts.h"
#include "support/gobject_ref.h"

typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace browser {

class Download;

// Downloads that `view`'s pages ask for with a plain GET are dropped (another
// pane fetches the same address and saves it).
void MarkPlainDownloadsDropped(WebKitWebView* view, bool dropped);

// The downloads of one engine, which owns them; those not ended are
// cancelled with it, as by the user (the program waits with Finish() first).
class Downloads {
 public:
  Downloads();
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // Handles every download `context` starts: asks where to save it (the
  // suggested name, in the Downloads folder; one question at a time), shows
  // its progress, writes it to a temporary file of its own beside the target
  // and moves it into place only once it arrived whole; a failure is shown
  // and the partial file removed.
  void Connect(WebKitWebContext* context);

  // Runs the main loop until every download has ended (completed, failed,
  // or cancelled in the downloads window), the user has closed the box of
  // each failure and the desktop has answered each notification of an end,
  // so that a file lost or complete after the main window closed is still
  // told. Returns at once when none runs and no such box is open.
  void Finish();

  // Downloads not yet ended (asking or running).
  std::size_t Unfinished() const;

  // For the downloads themselves: starts handling `download`, asking and
  // telling the user through `prompts` (see Download).
  void Start(WebKitDownload* download, Prompts prompts, std::chrono::milliseconds stall_limit);
  // `download` has ended: it is deleted once the signal or timer that ended
  // it has returned.
  void Ended(const Download* download);
  // A failure box is open until the returned call.
  std::function<void()> FailureBoxShown();
  SaveQuestionQueue& save_questions() { return save_questions_; }
  const NotificationsInFlight& notifications() const { return notifications_; }

 private:
  std::vector<std::unique_ptr<Download>> live_;
  std::vector<const Download*> ended_;
  unsigned removal_ = 0;  // the idle that deletes the ended
  // Shared with each open box, which may be closed after the engine went.
  std::shared_ptr<std::size_t> failure_boxes_open_ = std::make_shared<std::size_t>(0);
  NotificationsInFlight notifications_ = std::make_shared<std::size_t>(0);
  SaveQuestionQueue save_questions_;
  support::SignalConnection started_;
};

}  // namespace browser
