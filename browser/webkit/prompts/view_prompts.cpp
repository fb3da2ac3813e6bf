#include "browser/prompts/view_prompts.h"

#include <webkit2/webkit2.h>

#include "browser/prompts/dialog_placement.h"
#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr const char* kPrompts = "velmaro-prompts";

}  // namespace

void AttachPrompts(WebKitWebView* view, const Prompts& prompts) {
  support::KeepWith(view, kPrompts, prompts);
}

const Prompts* PromptsOf(WebKitWebView* view) { return support::KeptWith<Prompts>(view, kPrompts); }

void PlaceOverView(GtkWindow* dialog, WebKitWebView* view) {
  if (const Prompts* prompts = PromptsOf(view))
    prompts->placement->OverPane(dialog, GTK_WIDGET(view));
  else
    g_warning("a dialog of a view no pane made is left where the toolkit puts it");
}

}  // namespace browser
