// A main window built from the real layout, with scripted panes.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

#include "Unit1.h"
#include "browser/scripted_pane.h"
#include "build_config.h"
#include "main_loop.h"
#include "pane_printers.h"

using test_loop::RunUntil;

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

  browser::ScriptedPaneFactory panes_;
  std::unique_ptr<TForm1> form_;
};

// The addresses of the configuration the tests were built with.
inline std::string Portal(const std::string& page) { return build_config::kPortalRoot + page; }
inline std::string Site(const std::string& page) { return build_config::kSiteRoot + page; }
