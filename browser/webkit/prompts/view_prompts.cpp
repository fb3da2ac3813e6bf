#include "browser/prompts/view_prompts.h"

#include <webkit2/webkit2.h>

#include "browser/prompts/dialog_placement.h"

namespace browser {
namespace {

constexpr const char* kPrompts = "velmaro-prompts";

}  // namespace

void AttachPrompts(WebKitWebView* view, const Prompts& prompts) {
  g_object_set_data_full(G_OBJECT(view), kPrompts, new Prompts(prompts),
                         +[](gpointer data) { delete static_cast<Prompts*>(data); });
}

const Prompts* PromptsOf(WebKitWebView* view) {
  return static_cast<const Prompts*>(g_object_get_data(G_OBJECT(view), kPrompts));
}

void PlaceOverView(GtkWindow* dialog, WebKitWebView* view) {
  if (const Prompts* prompts = PromptsOf(view))
    prompts->placement->OverPane(dialog, GTK_WIDGET(view));
  else
    g_warning("a dialog of a view no pane made is left where the toolkit puts it");
}

}  // namespace browser
