// What a window tells a screen reader without moving the reader's focus: a
// notification object of the window for each text, named with it, which
// readers speak as it shows. (The toolkit's ATK has no announcements yet,
// and readers leave a status bar's changes unspoken.)
#pragma once

#include <deque>
#include <string>

typedef struct _AtkObject AtkObject;
typedef struct _GtkWidget GtkWidget;

namespace platform {

class Announcer {
 public:
  // `window`: the top-level window the notification belongs to.
  explicit Announcer(GtkWidget* window);
  ~Announcer();
  Announcer(const Announcer&) = delete;
  Announcer& operator=(const Announcer&) = delete;

  // Says `text` a moment later. Texts said within that moment are said as
  // one, in order, so that none cuts off another (readers stop what they
  // say for a new notification).
  void Say(const std::string& text);

  // What it said last (for tests).
  const std::string& said() const { return said_; }

 private:
  static int Flush(void* self);

  AtkObject* parent_;
  // The latest notifications: a reader reads one's name only when it comes
  // to its event, so each text has an object of its own, kept a while.
  std::deque<AtkObject*> shown_;
  std::string pending_;
  std::string said_;
  unsigned idle_ = 0;
};

}  // namespace platform
