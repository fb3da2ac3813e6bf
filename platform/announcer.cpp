/*
 * Turns short texts into notifications for screen readers through ATK. Say gathers texts in
 * pending_ and starts a timeout; Flush, run from the GLib main loop, puts the joined text on a new
 * accessible object under the window's and reports it as showing. Nothing is announced unless that
 * loop runs.
 */
#include "platform/announcer.h"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include "platform/static_type.h"

struct VelmaroAnnouncement {
  AtkObject parent;
};
struct VelmaroAnnouncementClass {
  AtkObjectClass parent_class;
};

namespace {

// Texts said within this moment are said as one (a page's title comes
// just after its load has ended).
constexpr unsigned kGatherMs = 150;
// Notifications kept for readers that come to their events late.
constexpr std::size_t kKept = 4;

// A reader passes over objects without states.
AtkStateSet* RefStateSet(AtkObject* object) {
  AtkStateSet* states = ATK_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->ref_state_set(object);
  for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SHOWING, ATK_STATE_VISIBLE})
    atk_state_set_add_state(states, state);
  return states;
}

void ClassInit(gpointer klass, gpointer) { ATK_OBJECT_CLASS(klass)->ref_state_set = RefStateSet; }

GType AnnouncementType() {
  static const GType type =
      platform::RegisterStaticType<VelmaroAnnouncementClass, VelmaroAnnouncement>(
          ATK_TYPE_OBJECT, "VelmaroAnnouncement", ClassInit);
  return type;
}

}  // namespace

namespace platform {

Announcer::Announcer(GtkWidget* window) : parent_(gtk_widget_get_accessible(window)) {}

Announcer::~Announcer() {
  // The timeout holds a bare pointer to this object, so it must not outlive it.
  if (idle_) g_source_remove(idle_);
  for (AtkObject* object : shown_) g_object_unref(object);
}

void Announcer::Say(const std::string& text) {
  if (text.empty()) return;
  if (!pending_.empty()) pending_ += "，";
  pending_ += text;
  // Later texts join the running timeout without extending it: texts at 0 and 100 ms go out
  // together at about 150.
  if (!idle_) idle_ = g_timeout_add(kGatherMs, Flush, this);
}

int Announcer::Flush(void* data) {
  auto* self = static_cast<Announcer*>(data);
  // The source ends with this call; a stale id would keep Say from starting another.
  self->idle_ = 0;
  self->said_ = std::move(self->pending_);
  self->pending_.clear();
  auto* object = ATK_OBJECT(g_object_new(AnnouncementType(), nullptr));
  object->role = ATK_ROLE_NOTIFICATION;
  atk_object_set_name(object, self->said_.c_str());
  atk_object_set_parent(object, self->parent_);
  self->shown_.push_back(object);
  // The queue owns one reference to each object; a fifth releases the oldest.
  while (self->shown_.size() > kKept) {
    g_object_unref(self->shown_.front());
    self->shown_.pop_front();
  }
  atk_object_notify_state_change(object, ATK_STATE_SHOWING, TRUE);
  return G_SOURCE_REMOVE;
}

}  // namespace platform
