// What the pages tell the pane about their own navigations.
//
// WebKitGTK's navigation decision names neither the frame that navigates nor
// the request body. A small script runs in every frame of every page, in a
// script world of its own (the page's scripts cannot see or change it), and
// reports:
//  - "intent": a link the user clicked or a form about to be submitted, with
//    whether it opens in the top page, a named frame or a new window, and
//    for a form its method and encoded body;
//  - "frame": the address each <iframe>/<frame> of the document is about to
//    load (scanned at insertion and on every change of src);
//  - "doc": every document's address and whether it is the top page.
// The pane matches a navigation decision against these reports by address.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "support/gobject_ref.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace browser {

// The script world our script and message handler live in.
inline constexpr const char* kFrameScriptWorld = "velmaro-frames";

class FrameReports;

// Installs the script and its message handler into `manager`; the reports
// arrive in `reports`, which the returned connection must not outlive.
support::SignalConnection InstallFrameScript(WebKitUserContentManager* manager,
                                             FrameReports& reports);

struct NavigationIntent {
  std::string url;
  std::string method;       // upper case: "GET" or "POST"
  std::string body;         // the encoded form body, empty if unknown
  bool top_level = true;    // opens in the top page
  bool new_window = false;  // opens in a new window (target=_blank, unknown name)
  std::string frame_name;   // the target frame's name when not top level
  std::chrono::steady_clock::time_point when;
};

// One per engine: one message handler serves every view of the engine
// (WebKit delivers the messages of related views to one content manager and
// does not say which view sent them), so the store is keyed by address.
class FrameReports {
 public:
  // Reports of addresses longer than this are not kept (no navigation is
  // ever matched against them; pages can make them huge), form bodies
  // longer than the other are kept as unknown, and all that is kept stays
  // under the last.
  static constexpr std::size_t kMaxAddressBytes = 8 * 1024;
  static constexpr std::size_t kMaxBodyBytes = 64 * 1024;
  static constexpr std::size_t kMaxKeptBytes = 2 * 1024 * 1024;

  // Takes the newest unconsumed intent for `url` (and `method`, if given).
  std::optional<NavigationIntent> TakeIntent(const std::string& url,
                                             const std::string& method = {});
  // The name of a frame element whose src is `url`, if one was reported.
  std::optional<std::string> FrameFor(const std::string& url) const;
  // Whether `url` is the address of a document shown in a frame (not a top page).
  bool IsFrameDocument(const std::string& url) const;

  // For the message handler (and for tests of the matching rules).
  void AddIntent(NavigationIntent intent);
  void AddFrame(const std::string& url, const std::string& name);
  void AddDocument(const std::string& url, bool top_level);

  // Told of every intent as it is reported (null: nobody listens).
  std::function<void(const NavigationIntent&)> on_intent;

 private:
  friend struct FrameReportsPeer;  // tests read kept_bytes_

  struct Frame {
    std::string url, name;
    std::chrono::steady_clock::time_point when;
  };
  void Prune();
  static std::size_t SizeOf(const NavigationIntent& intent);
  static std::size_t SizeOf(const Frame& frame);

  std::deque<NavigationIntent> intents_;
  std::deque<Frame> frames_;
  std::deque<Frame> frame_documents_;
  std::size_t kept_bytes_ = 0;  // what the kept reports take, roughly
};

}  // namespace browser
