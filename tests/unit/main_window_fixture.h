// A main window built from the real layout, with scripted panes.
#pragma once

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <memory>

#include "Unit1.h"
#include "build_config.h"
#include "browser/scripted_pane.h"
#include "time_scale.h"

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    CurrentSectionCaption.clear();
    form_ = std::make_unique<TForm1>(panes_);
    Form1 = form_.get();
  }
  void TearDown() override {
    form_.reset();
    Form1 = nullptr;
  }

  TForm1& form() { return *form_; }
  browser::ScriptedPane& pane(const char* name) { return *panes_.Find(name); }

  // Lets the toolkit handle what is pending (drawing, mapping).
  static void Pump() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }
  // Runs the main loop until `done` holds; false if it did not within
  // `seconds` (a safety net against a hang, not a measure of speed),
  // scaled by VELMARO_TEST_TIME_SCALE.
  template <typename F>
  static bool RunUntil(F done, double seconds = 10) {
    const gint64 end =
        g_get_monotonic_time() + static_cast<gint64>(velmaro_test::Scaled(seconds) * G_USEC_PER_SEC);
    while (!done()) {
      if (g_get_monotonic_time() > end) return false;
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    return true;
  }

  browser::ScriptedPaneFactory panes_;
  std::unique_ptr<TForm1> form_;
};

// The addresses of the configuration the tests were built with.
inline std::string Portal(const std::string& page) { return build_config::kPortalRoot + page; }
inline std::string Site(const std::string& page) { return build_config::kSiteRoot + page; }
