// Builds a form's components from its layout.
#include <glib.h>

#include <charconv>
#include <set>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/graphic_control.h"
#include "platform/scaled_picture.h"
#include "platform/layout_reader.h"
#include "platform/resources.h"
#include "platform/system_colours.h"
#include "platform/web_browser.h"

namespace platform {

namespace {

// Runs a bound handler under the application's guard, the one place that
// catches handler errors: an error that escapes goes to the error box.
template <typename F>
void Guarded(F&& call) {
  if (Application* app = Application::Instance())
    app->Invoke(std::forward<F>(call));
  else
    call();
}

template <typename Signature>
struct Wrap;
template <typename... Args>
struct Wrap<std::function<void(Args...)>> {
  static std::function<void(Args...)> Around(std::function<void(Args...)> handler) {
    return [handler = std::move(handler)](Args... args) { Guarded([&] { handler(args...); }); };
  }
};

class Builder {
 public:
  Builder(Form& form, const std::string& source, const HandlerTable& handlers,
          browser::PaneFactory& panes)
      : form_(form), source_(source), handlers_(handlers), panes_(panes) {}

  void Build(std::string_view text) {
    std::vector<LayoutEntry> entries = ReadLayout(text, source_);
    if (entries.empty()) throw LayoutError(source_, 1, "the layout declares no form");
    BuildForm(entries.front());
    for (std::size_t i = 1; i < entries.size(); ++i) BuildComponent(entries[i]);
  }

 private:
  [[noreturn]] void Fail(const LayoutEntry& entry, const std::string& what) const {
    throw LayoutError(source_, entry.line, what);
  }

  int Int(const LayoutEntry& e, const std::string& key, const std::string& value) const {
    int out = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc() || end != value.data() + value.size())
      Fail(e, "property '" + key + "' needs a whole number, not '" + value + "'");
    return out;
  }

  bool Bool(const LayoutEntry& e, const std::string& key, const std::string& value) const {
    if (value == "True" || value == "true") return true;
    if (value == "False" || value == "false") return false;
    Fail(e, "property '" + key + "' needs True or False, not '" + value + "'");
  }

  Colour ColourValue(const LayoutEntry& e, const std::string& key, const std::string& value) const {
    auto colour = ColourByName(value);
    if (!colour) Fail(e, "property '" + key + "' names an unknown colour '" + value + "'");
    return *colour;
  }

  void Expect(const LayoutEntry& e, const std::string& key, const std::string& value,
              std::initializer_list<const char*> allowed) const {
    for (const char* a : allowed)
      if (value == a) return;
    Fail(e, "property '" + key + "' has an unknown value '" + value + "'");
  }

  template <typename T>
  T Bind(const LayoutEntry& e, const std::string& event, const std::string& name) const {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) Fail(e, "unknown handler '" + name + "' for " + event);
    const T* handler = std::get_if<T>(&it->second);
    if (!handler) Fail(e, "handler '" + name + "' does not fit the event " + event);
    return Wrap<T>::Around(*handler);
  }

  void BuildForm(const LayoutEntry& e) {
    if (e.kind.size() < 2 || e.kind[0] != 'T') Fail(e, "unknown kind '" + e.kind + "'");
    int width = 0, height = 0;
    for (const auto& [key, value] : e.properties) {
      if (key == "ClientWidth") width = Int(e, key, value);
      else if (key == "ClientHeight") height = Int(e, key, value);
      else if (key == "Left" || key == "Top") Int(e, key, value);  // stored, never used
      else if (key == "Color") ColourValue(e, key, value);
      else if (key == "BorderStyle") Expect(e, key, value, {"bsNone"});
      else if (key == "Position") Expect(e, key, value, {"poScreenCenter"});
      else if (key == "Caption") form_.SetCaption(value);
      else if (key == "Font.Name") font_.name = value;
      else if (key == "Font.Height") font_.height_px = Int(e, key, value);
      else if (key == "Font.Color") font_.colour = ColourValue(e, key, value);
      else if (key == "ShowHint") form_.set_show_hint(Bool(e, key, value));
      else if (key == "OnShow") form_.OnShow = Bind<NotifyEvent>(e, key, value);
      else Fail(e, "unknown property '" + key + "' for the form");
    }
    if (width <= 0 || height <= 0) Fail(e, "the form needs ClientWidth and ClientHeight");
    form_.SetClientSize(width, height);
    containers_[e.name] = &form_;
  }

  Container* ParentOf(const LayoutEntry& e) const {
    const std::string* parent = e.Find("Parent");
    if (!parent) Fail(e, "component '" + e.name + "' has no Parent");
    auto it = containers_.find(*parent);
    if (it == containers_.end()) Fail(e, "unknown parent '" + *parent + "'");
    return it->second;
  }

  // Properties every visual control has; false when `key` is not one of them.
  bool ControlProperty(const LayoutEntry& e, Control& c, const std::string& key,
                       const std::string& value, Rect& rect) {
    if (key == "Parent") return true;
    if (key == "Left") rect.left = Int(e, key, value);
    else if (key == "Top") rect.top = Int(e, key, value);
    else if (key == "Width") rect.width = Int(e, key, value);
    else if (key == "Height") rect.height = Int(e, key, value);
    else if (key == "Align") {
      Expect(e, key, value, {"alClient", "alNone"});
      if (value == "alClient") client_aligned_ = true;
    } else if (key == "Visible") c.SetVisible(Bool(e, key, value));
    else if (key == "Cursor") {
      Expect(e, key, value, {"crHandPoint", "crDefault"});
      c.set_cursor(value == "crHandPoint" ? Cursor::HandPoint : Cursor::Default);
    } else if (key == "Hint") c.set_hint(value);
    else if (key == "ShowHint") c.set_show_hint(Bool(e, key, value));
    else return false;
    return true;
  }

  template <typename T>
  void Place(const LayoutEntry& e, std::unique_ptr<T> control, Container& parent, Rect rect) {
    control->SetBounds(client_aligned_ ? parent.ClientRect() : rect);
    T* raw = control.get();
    form_.Adopt(std::move(control));
    parent.Insert(raw);
    if constexpr (std::is_base_of_v<Container, T>) containers_[e.name] = raw;
  }

  void BuildComponent(const LayoutEntry& e) {
    client_aligned_ = false;
    Rect rect;
    if (e.kind == "TApplicationEvents") {
      auto events = std::make_unique<ApplicationEvents>(e.name);
      for (const auto& [key, value] : e.properties) {
        if (key == "OnMessage") events->OnMessage = Bind<MessageEvent>(e, key, value);
        else Fail(e, "unknown property '" + key + "' for TApplicationEvents");
      }
      form_.Adopt(std::move(events));
      return;
    }
    Container* parent = ParentOf(e);
    if (e.kind == "TImage") {
      auto image = std::make_unique<Image>(e.name);
      for (const auto& [key, value] : e.properties) {
        if (ControlProperty(e, *image, key, value, rect)) continue;
        if (key == "Picture") image->SetPicture(Picture(e, value));
        else if (key == "OnClick") image->OnClick = Bind<NotifyEvent>(e, key, value);
        else if (key == "OnMouseDown") image->OnMouseDown = Bind<MouseEvent>(e, key, value);
        else if (key == "OnMouseMove") image->OnMouseMove = Bind<MouseMoveEvent>(e, key, value);
        else Fail(e, "unknown property '" + key + "' for TImage");
      }
      Place(e, std::move(image), *parent, rect);
    } else if (e.kind == "TLabel") {
      auto label = std::make_unique<Label>(e.name);
      Font font = font_;
      for (const auto& [key, value] : e.properties) {
        if (ControlProperty(e, *label, key, value, rect)) continue;
        if (key == "Caption") label->SetCaption(value);
        else if (key == "Transparent") Expect(e, key, value, {"True"});
        else if (key == "Font.Color") font.colour = ColourValue(e, key, value);
        else if (key == "Font.Name") font.name = value;
        else if (key == "Font.Height") font.height_px = Int(e, key, value);
        else Fail(e, "unknown property '" + key + "' for TLabel");
      }
      label->SetFont(font);
      Place(e, std::move(label), *parent, rect);
    } else if (e.kind == "TPanel") {
      auto panel = std::make_unique<Panel>(e.name);
      for (const auto& [key, value] : e.properties) {
        if (ControlProperty(e, *panel, key, value, rect)) continue;
        if (key == "TabOrder") panel->set_tab_order(Int(e, key, value));
        else if (key == "BevelOuter") Expect(e, key, value, {"bvRaised"});
        else Fail(e, "unknown property '" + key + "' for TPanel");
      }
      Place(e, std::move(panel), *parent, rect);
    } else if (e.kind == "TWebBrowser") {
      auto browser = std::make_unique<WebBrowser>(e.name, panes_.Create(e.name));
      for (const auto& [key, value] : e.properties) {
        if (ControlProperty(e, *browser, key, value, rect)) continue;
        if (key == "TabOrder") browser->set_tab_order(Int(e, key, value));
        else if (key == "OnBeforeNavigate2")
          browser->OnBeforeNavigate2 = Bind<BeforeNavigate2Event>(e, key, value);
        else if (key == "OnDownloadBegin") browser->OnDownloadBegin = Bind<NotifyEvent>(e, key, value);
        else if (key == "OnDownloadComplete")
          browser->OnDownloadComplete = Bind<NotifyEvent>(e, key, value);
        else if (key == "OnNewWindow2") browser->OnNewWindow2 = Bind<NewWindow2Event>(e, key, value);
        else if (key == "OnNavigateError") browser->OnNavigateError = Bind<NotifyEvent>(e, key, value);
        else Fail(e, "unknown property '" + key + "' for TWebBrowser");
      }
      Place(e, std::move(browser), *parent, rect);
    } else {
      Fail(e, "unknown kind '" + e.kind + "'");
    }
  }

  std::shared_ptr<ScaledPicture> Picture(const LayoutEntry& e, const std::string& name) {
    try {
      return LoadScaledPicture(name);
    } catch (const std::exception& error) {
      Fail(e, error.what());
    }
  }

  Form& form_;
  const std::string& source_;
  const HandlerTable& handlers_;
  browser::PaneFactory& panes_;
  std::map<std::string, Container*> containers_;
  Font font_;
  bool client_aligned_ = false;
};

}  // namespace

void Form::LoadLayout(std::string_view text, const std::string& source,
                      const HandlerTable& handlers, browser::PaneFactory& panes) {
  Builder(*this, source, handlers, panes).Build(text);
}

}  // namespace platform
