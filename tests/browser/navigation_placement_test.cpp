// Which frame a navigation is for, from what is known when WebKit asks, and
// how the frame script's reports are matched.
#include <gtest/gtest.h>

#include "browser/navigation/navigation_placement.h"
#include "browser/page_scripts/frame_script.h"

namespace browser {
namespace {

NavigationIntent Intent(bool top, std::string frame = {}, bool new_window = false) {
  NavigationIntent i;
  i.url = "http://h/x";
  i.method = "GET";
  i.top_level = top;
  i.frame_name = std::move(frame);
  i.new_window = new_window;
  return i;
}

TEST(NavigationPlacement, TableOfCases) {
  struct Case {
    const char* what;
    NavigationFacts facts;
    // `known` false means the page's reports must be awaited; `top` and `frame` are then
    // placeholders that the loop does not compare.
    bool known, top;
    const char* frame;
  };
  // Fields left out keep their defaults, so each row shows which fact decides: in the first, our
  // own request outranks the frame element "f" and gives the top page.
  const Case cases[] = {
      {"our own request", {.our_request = true, .frame_element = "f"}, true, true, ""},
      {"a pop-up's first page", {.first_of_view = true}, true, true, ""},
      {"a redirect while the top page loads",
       {.redirect = true, .top_load_provisional = true},
       true,
       true,
       ""},
      {"a redirect after the top page committed", {.redirect = true}, true, false, ""},
      {"a click aimed at the top page", {.intent = Intent(true)}, true, true, ""},
      {"a click aimed at a named frame", {.intent = Intent(false, "side")}, true, false, "side"},
      {"a click for a new window says nothing here",
       {.intent = Intent(false, "", true), .reports_flushed = true},
       true,
       true,
       ""},
      {"a frame element's src", {.frame_element = "ad"}, true, false, "ad"},
      {"unknown: wait for the page's reports", {}, false, true, ""},
      {"unknown from a frame's document",
       {.from_frame_document = true, .reports_flushed = true},
       true,
       false,
       ""},
      {"unknown from the top page's script", {.reports_flushed = true}, true, true, ""},
  };
  for (const Case& c : cases) {
    const Placement p = PlaceNavigation(c.facts);
    EXPECT_EQ(p.known, c.known) << c.what;
    if (!c.known) continue;
    EXPECT_EQ(p.top_level, c.top) << c.what;
    EXPECT_EQ(p.frame_name, c.frame) << c.what;
  }
}

TEST(FrameReports, IntentsAreMatchedByAddressAndMethodAndUsedOnce) {
  FrameReports reports;
  NavigationIntent get = Intent(true);
  // Same address as `get`, so the method alone tells the two apart.
  NavigationIntent post = Intent(false, "f");
  post.method = "POST";
  post.body = "a=1";
  reports.AddIntent(get);
  reports.AddIntent(post);
  EXPECT_FALSE(reports.TakeIntent("http://h/other"));
  auto found = reports.TakeIntent("http://h/x", "POST");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->body, "a=1");
  EXPECT_FALSE(reports.TakeIntent("http://h/x", "POST")) << "an intent is used once";
  // Taking the POST left the GET in place.
  ASSERT_TRUE(reports.TakeIntent("http://h/x", "GET"));
}

TEST(FrameReports, FramesAndFrameDocumentsAreRemembered) {
  FrameReports reports;
  reports.AddFrame("http://h/ad", "banner");
  reports.AddDocument("http://h/top", true);
  // The flag says whether the document is the top page's; false makes it a frame's.
  reports.AddDocument("http://h/ad", false);
  EXPECT_EQ(reports.FrameFor("http://h/ad"), "banner");
  EXPECT_FALSE(reports.FrameFor("http://h/top"));
  EXPECT_TRUE(reports.IsFrameDocument("http://h/ad"));
  EXPECT_FALSE(reports.IsFrameDocument("http://h/top"));
}

}  // namespace
}  // namespace browser
