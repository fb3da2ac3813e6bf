// A pane's watch over a web process that stops answering (a script that
// never returns, dialog after dialog, a page spinning in its leave
// handlers). The panes of one site share that process, so one such page
// holds each of them. A request of the program's own (a tile, the toolbar)
// is watched until its page commits or its load ends: should the page stop
// answering on the way, the process is ended (after asking, when the page
// holds what the user typed), its other panes then load again what they
// showed, the request is issued again, and a line over the pane says what
// happened.
#pragma once

#include <glib.h>

#include <functional>
#include <utility>

#include "browser/pages/stopped_page.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventButton GdkEventButton;

namespace browser {

class Engine;
class StallFigures;
class WebKitPane;

class StallWatch {
 public:
  explicit StallWatch(WebKitPane& pane) : pane_(pane) {}
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;

  // Watches the program's request now issued until it reaches the engine;
  // `replay` issues it again after the process ended.
  void Watch(std::function<void()> replay);
  // The web process answered, the request goes on being watched.
  void NoteProcessAnswers();
  void NoteProcessEnded();
  void RequestReachedEngine();
  // The request's navigation was let go: the page left runs its handlers.
  void RequestDecided();
  void Forget();
  // Once the process ended for `cause`: the request it never took up is
  // issued again; false when there is none or it would end it again.
  bool Replay(StopCause cause);

  // Whether the program ended the web process for a stall, and whether
  // this pane's page was taken to hold it; each told once.
  bool TakeEndedForStall() { return std::exchange(ended_for_stall_, false); }
  bool TakeBlame() { return std::exchange(blamed_for_stall_, false); }
  // That end is over (a process this pane did not share ended).
  void ClearEndedForStall() { ended_for_stall_ = false; }

  // Signal handlers of the hosted view, `watch` being this watch.
  static void OnResponsiveness(WebKitWebView*, void* pspec, gpointer watch);
  static gboolean OnViewPressed(GtkWidget*, GdkEventButton*, gpointer watch);

 private:
  Engine& engine() const;  // the pane's
  StallFigures& figures() const;
  void Check();
  void CheckIn(unsigned ms);  // on a timer that stall_timer_ holds
  // Ends the process, or first asks the user when a page would lose what
  // the user typed.
  void Stalled();
  bool AnyPageHoldsTypedText() const;
  // The pane whose page is taken to hold the process, this pane's request
  // having found it so.
  WebKitPane* Blame();
  void EndProcess();
  void Ping();
  void TellUnresponsive();

  WebKitPane& pane_;
  std::function<void()> replay_;  // the program's request not yet seen by the engine
  unsigned stall_timer_ = 0;
  unsigned ping_timer_ = 0;                  // the page has not answered the pane's ask yet
  gint64 ping_sent_us_ = 0;                  // when that ask went out (0: none is out)
  bool check_ping_ = false;                  // the ask out is the watch's own
  bool check_ping_answered_ = false;         // and the page answered it
  bool request_decided_ = false;             // the watched request's navigation was let go
  std::function<void()> withdraw_question_;  // takes back the question now up
  gint64 asked_on_ping_us_ = 0;              // the ask unanswered when the question went up
  bool holds_dialogs_ = false;               // holds dialogs while that request waits
  bool tells_unresponsive_ = false;          // the pane's notice says the page does not answer
  bool ended_for_stall_ = false;             // the program is ending the web process for a stall
  bool blamed_for_stall_ = false;            // its page is taken to hold the process being ended
};

}  // namespace browser
