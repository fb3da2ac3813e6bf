// Builds a form's components from its layout.
#include <glib.h>

#include <charconv>
#include <set>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/graphic_control.h"
#include "platform/layout_reader.h"
#include "platform/resources.h"
#include "platform/scaled_picture.h"
#include "platform/system_colours.h"
#include "platform/web_browser.h"

namespace platform {

namespace {

// Runs a bound handler under the application's guard, the one place that
// catches handler errors: an error that escapes goes to the error box.
template <typename F>
void Guarded(F&& call) {
  // Without an Application instance the call runs unguarded, so an error thrown by the handler
  // reaches whoever raised the event.
  if (Application* app = Application::Instance())
    app->Invoke(std::forward<F>(call));
  else
    call();
}

// Gives a handler a guarded twin of the same type. The specialisation below takes the argument
// types out of the signature, so one wrapper serves handlers with different parameters; they must
// return void, since Guarded passes no result back.
template <typename Signature>
struct Wrap;
template <typename... Args>
struct Wrap<std::function<void(Args...)>> {
  static std::function<void(Args...)> Around(std::function<void(Args...)> handler) {
    // The wrapper owns its copy of the handler, while the inner lambda refers to that copy and to
    // the arguments on the stack. The guarded call must therefore finish before Guarded returns;
    // run later, it would read dead variables.
    return [handler = std::move(handler)](Args... args) { Guarded([&] { handler(args...); }); };
  }
};

// One entry of the layout while its component is being built.
struct Building {
  // Refers into the vector that Build holds, so a Building must not outlive that call.
  const LayoutEntry& entry;
  // Not owned: either the form itself or the component that BuildComponent still holds in its
  // unique_ptr.
  Component* component = nullptr;
  Rect rect = {};               // the control's place in its parent
  bool client_aligned = false;  // fills the parent's client area instead
  Font font = {};               // a label's font, the form's unless it says otherwise
};

// Turns the parsed entries into components in text order, the first entry describing the form
// itself. The order matters: a parent has to stand above its children, since ParentOf finds just
// the containers already built, and labels start from the font that the form's entry has set.
class Builder {
 public:
  Builder(Form& form, const std::string& source, const HandlerTable& handlers,
          browser::PaneFactory& panes)
      : form_(form), source_(source), handlers_(handlers), panes_(panes) {}

  void Build(std::string_view text) {
    // The text is parsed to its end before the form is touched, so a syntax error on the last line
    // changes nothing. A bad property or parent is found during building, after earlier entries
    // have taken effect.
    std::vector<LayoutEntry> entries = ReadLayout(text, source_);
    if (entries.empty()) throw LayoutError(source_, 1, "the layout declares no form");
    BuildForm(entries.front());
    for (std::size_t i = 1; i < entries.size(); ++i) BuildComponent(entries[i]);
  }

 private:
  // What one property does to the component being built.
  using Setter =
      std::function<void(Builder&, Building&, const std::string& key, const std::string& value)>;
  using Properties = std::map<std::string, Setter, std::less<>>;

  // A kind of component: how to make one, the properties it takes besides
  // those every control has, and what to do once they are all read.
  struct Kind {
    // Gets the Builder because a browser control needs its pane factory. The properties are
    // applied afterwards, by ReadProperties.
    std::function<std::unique_ptr<Component>(Builder&, const LayoutEntry&)> make;
    Properties own;
    // When false, the common setters, which cast to Control, are kept away from the component, and
    // a "Parent" or "Left" in its entry is refused as unknown.
    bool control = true;  // has a parent, a place and the common properties
    // For work that needs several properties at once: a label's font arrives as up to three of
    // them, in whatever order, and is set once here. Empty when nothing is left to do.
    std::function<void(Building&)> finish = nullptr;
  };

  // A setter for a component of type T.
  template <typename T, typename F>
  static Setter On(F set) {
    // The cast is unchecked. It holds because a setter sits in the table of a kind whose component
    // is a T; a setter moved to another table needs a T that matches what that kind's make
    // creates.
    return [set](Builder& b, Building& x, const std::string& key, const std::string& value) {
      set(b, x, static_cast<T&>(*x.component), key, value);
    };
  }
  // A setter that binds the event `member` of a T to the handler named.
  template <typename T, typename Owner, typename E>
  static Setter Event(E Owner::*member) {
    // E is deduced from the member, so Bind looks for a handler of exactly the event's function
    // type. Owner is a separate parameter because a member inherited from a base class has that
    // base in its pointer type.
    return On<T>(
        [member](Builder& b, Building& x, T& c, const std::string& key, const std::string& value) {
          c.*member = b.Bind<E>(x.entry, key, value);
        });
  }
  // A setter that only accepts one of `allowed` (the layout's only choice
  // the platform implements).
  static Setter OneOf(std::initializer_list<const char*> allowed) {
    // Copied into strings that the setter owns: the list's array is gone once the call to OneOf is
    // over, long before the setter runs.
    std::vector<std::string> values(allowed.begin(), allowed.end());
    return [values](Builder& b, Building& x, const std::string& key, const std::string& value) {
      b.Expect(x.entry, key, value, values);
    };
  }

  static const Properties& FormProperties() {
    // The table outlives the Builder that first asks for it, which is why a setter receives its
    // Builder as an argument instead of capturing one.
    static const Properties properties = {
        {"ClientWidth",
         [](Builder& b, Building& x, auto& k, auto& v) { x.rect.width = b.Int(x.entry, k, v); }},
        {"ClientHeight",
         [](Builder& b, Building& x, auto& k, auto& v) { x.rect.height = b.Int(x.entry, k, v); }},
        // The designer's position: the form is centred when first shown
        // (Position), so it is checked and not applied.
        {"Left", [](Builder& b, Building& x, auto& k, auto& v) { b.Int(x.entry, k, v); }},
        {"Top", [](Builder& b, Building& x, auto& k, auto& v) { b.Int(x.entry, k, v); }},
        {"Color", [](Builder& b, Building& x, auto& k,
                     auto& v) { b.form_.SetColour(b.ColourValue(x.entry, k, v)); }},
        {"BorderStyle", OneOf({"bsNone"})},
        {"Position", OneOf({"poScreenCenter"})},
        {"Caption", [](Builder& b, Building&, auto&, auto& v) { b.form_.SetCaption(v); }},
        {"Font.Name", [](Builder& b, Building&, auto&, auto& v) { b.font_.name = v; }},
        {"Font.Height", [](Builder& b, Building& x, auto& k,
                           auto& v) { b.font_.height_px = b.Int(x.entry, k, v); }},
        {"Font.Color", [](Builder& b, Building& x, auto& k,
                          auto& v) { b.font_.colour = b.ColourValue(x.entry, k, v); }},
        {"ShowHint", [](Builder& b, Building& x, auto& k,
                        auto& v) { b.form_.set_show_hint(b.Bool(x.entry, k, v)); }},
        {"OnShow", Event<Form>(&Form::OnShow)},
    };
    return properties;
  }

  // Properties every visual control has.
  static const Properties& ControlProperties() {
    // These setters run before the control has bounds or a parent. The place is therefore just
    // collected in rect, and BuildComponent applies it in one step at the end.
    static const Properties properties = {
        {"Parent", [](Builder&, Building&, auto&, auto&) {}},  // read by ParentOf
        {"Left",
         [](Builder& b, Building& x, auto& k, auto& v) { x.rect.left = b.Int(x.entry, k, v); }},
        {"Top",
         [](Builder& b, Building& x, auto& k, auto& v) { x.rect.top = b.Int(x.entry, k, v); }},
        {"Width",
         [](Builder& b, Building& x, auto& k, auto& v) { x.rect.width = b.Int(x.entry, k, v); }},
        {"Height",
         [](Builder& b, Building& x, auto& k, auto& v) { x.rect.height = b.Int(x.entry, k, v); }},
        {"Align",
         [](Builder& b, Building& x, auto& k, auto& v) {
           b.Expect(x.entry, k, v, {"alClient", "alNone"});
           // With Align=alClient and Left=10, the 10 is still checked as a number but has no
           // effect on the control's bounds.
           x.client_aligned = v == "alClient";
         }},
        {"Visible", On<Control>([](Builder& b, Building& x, Control& c, auto& k, auto& v) {
           c.SetVisible(b.Bool(x.entry, k, v));
         })},
        {"Cursor", On<Control>([](Builder& b, Building& x, Control& c, auto& k, auto& v) {
           b.Expect(x.entry, k, v, {"crHandPoint", "crDefault"});
           c.set_cursor(v == "crHandPoint" ? Cursor::HandPoint : Cursor::Default);
         })},
        {"Hint",
         On<Control>([](Builder&, Building&, Control& c, auto&, auto& v) { c.set_hint(v); })},
        {"ShowHint", On<Control>([](Builder& b, Building& x, Control& c, auto& k, auto& v) {
           c.set_show_hint(b.Bool(x.entry, k, v));
         })},
        {"ReadingOrder", On<Control>([](Builder& b, Building& x, Control& c, auto& k, auto& v) {
           c.set_reading_order(b.Int(x.entry, k, v));
         })},
    };
    return properties;
  }

  // Kept for the keyboard's focus order among windowed controls.
  static Setter TabOrder() {
    return On<WinControl>([](Builder& b, Building& x, WinControl& c, auto& k, auto& v) {
      c.set_tab_order(b.Int(x.entry, k, v));
    });
  }
  // The name a screen reader gives a window (a pane, a panel).
  static Setter WindowName() {
    return On<WinControl>(
        [](Builder&, Building&, WinControl& c, auto&, auto& v) { c.SetAccessibleName(v); });
  }
  // A pane's focus order, its name for a screen reader and each of its
  // events (BROWSER_PANE_EVENTS in pane.h).
  static Properties WebBrowserProperties() {
// BROWSER_PANE_EVENTS applies this macro to each pane event. #name turns the member's name into
// the layout key, so key and member cannot drift apart. An event added to that list can be bound
// without a change here, once WebBrowser has the member.
#define PLATFORM_PANE_EVENT(pane_member, name, ...) {#name, Event<WebBrowser>(&WebBrowser::name)},
    return {{"TabOrder", TabOrder()},
            {"AccessibleName", WindowName()},
            BROWSER_PANE_EVENTS(PLATFORM_PANE_EVENT)};
#undef PLATFORM_PANE_EVENT
  }

  static const std::map<std::string, Kind, std::less<>>& Kinds() {
    // To add a kind, let make create the class and let the setters in own cast to that same class.
    // For a control, a key that ControlProperties already has would never be reached in own, since
    // that table is searched first.
    static const std::map<std::string, Kind, std::less<>> kinds = {
        {"TApplicationEvents",
         {.make = [](Builder&, const LayoutEntry& e) -> std::unique_ptr<Component> {
            return std::make_unique<ApplicationEvents>(e.name);
          },
          .own = {{"OnMessage", Event<ApplicationEvents>(&ApplicationEvents::OnMessage)}},
          .control = false}},
        {"TImage",
         {.make = [](Builder&, const LayoutEntry& e) -> std::unique_ptr<Component> {
            return std::make_unique<Image>(e.name);
          },
          .own = {{"Picture", On<Image>([](Builder& b, Building& x, Image& c, auto&, auto& v) {
                     c.SetPicture(b.Picture(x.entry, v));
                   })},
                  // A hot-spot with a tab order is a keyboard stop; one
                  // without a hint carries the name a screen reader speaks.
                  {"TabOrder", On<Image>([](Builder& b, Building& x, Image& c, auto& k, auto& v) {
                     c.set_tab_order(b.Int(x.entry, k, v));
                   })},
                  {"AccessibleName", On<Image>([](Builder&, Building&, Image& c, auto&, auto& v) {
                     c.set_accessible_name(v);
                   })},
                  {"OnClick", Event<Image>(&Image::OnClick)},
                  {"OnEnter", Event<Image>(&Image::OnEnter)},
                  {"OnExit", Event<Image>(&Image::OnExit)},
                  {"OnMouseDown", Event<Image>(&Image::OnMouseDown)},
                  {"OnMouseMove", Event<Image>(&Image::OnMouseMove)}}}},
        {"TLabel",
         {.make = [](Builder&, const LayoutEntry& e) -> std::unique_ptr<Component> {
            return std::make_unique<Label>(e.name);
          },
          .own = {{"Caption", On<Label>([](Builder&, Building&, Label& c, auto&, auto& v) {
                     c.SetCaption(v);
                   })},
                  {"Transparent", OneOf({"True"})},
                  // A status bar is a label whose changes screen readers speak.
                  {"AccessibleRole",
                   On<Label>([](Builder& b, Building& x, Label& c, auto& k, auto& v) {
                     b.Expect(x.entry, k, v, {"Label", "StatusBar"});
                     c.set_accessible_role(v == "StatusBar" ? AccessibleRole::StatusBar
                                                            : AccessibleRole::Label);
                   })},
                  {"Font.Color", [](Builder& b, Building& x, auto& k,
                                    auto& v) { x.font.colour = b.ColourValue(x.entry, k, v); }},
                  {"Font.Name", [](Builder&, Building& x, auto&, auto& v) { x.font.name = v; }},
                  {"Font.Height", [](Builder& b, Building& x, auto& k,
                                     auto& v) { x.font.height_px = b.Int(x.entry, k, v); }}},
          .finish = [](Building& x) { static_cast<Label&>(*x.component).SetFont(x.font); }}},
        {"TPanel",
         {.make = [](Builder&, const LayoutEntry& e) -> std::unique_ptr<Component> {
            return std::make_unique<Panel>(e.name);
          },
          .own = {{"TabOrder", TabOrder()},
                  {"AccessibleName", WindowName()},
                  {"BevelOuter", OneOf({"bvRaised"})}}}},
        {"TWebBrowser",
         {.make = [](Builder& b, const LayoutEntry& e) -> std::unique_ptr<Component> {
            // Runs before the entry's properties are read, so a pane has been created even when
            // one of them is then refused.
            return std::make_unique<WebBrowser>(e.name, b.panes_.Create(e.name));
          },
          .own = WebBrowserProperties()}},
    };
    return kinds;
  }

  // Marked noreturn, so functions that must return a value, such as Int and Bind, can end a
  // failing branch here without a dummy result.
  [[noreturn]] void Fail(const LayoutEntry& entry, const std::string& what) const {
    throw LayoutError(source_, entry.line, what);
  }

  int Int(const LayoutEntry& e, const std::string& key, const std::string& value) const {
    int out = 0;
    // from_chars stops at the first character that does not fit, so the end is compared too:
    // "12px" yields 12 but leaves "px" and is refused. "-13" is accepted; "+5", " 5", an empty
    // value and a number too large for int are not.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc() || end != value.data() + value.size())
      Fail(e, "property '" + key + "' needs a whole number, not '" + value + "'");
    return out;
  }

  bool Bool(const LayoutEntry& e, const std::string& key, const std::string& value) const {
    // Other spellings, such as "TRUE" or "1", are refused rather than taken as false.
    if (value == "True" || value == "true") return true;
    if (value == "False" || value == "false") return false;
    Fail(e, "property '" + key + "' needs True or False, not '" + value + "'");
  }

  Colour ColourValue(const LayoutEntry& e, const std::string& key, const std::string& value) const {
    auto colour = ColourByName(value);
    if (!colour) Fail(e, "property '" + key + "' names an unknown colour '" + value + "'");
    return *colour;
  }

  template <typename Values>
  void Expect(const LayoutEntry& e, const std::string& key, const std::string& value,
              const Values& allowed) const {
    for (const auto& a : allowed)
      if (value == a) return;
    Fail(e, "property '" + key + "' has an unknown value '" + value + "'");
  }
  // Needed for calls with a braced list, from which the template above cannot deduce Values. The
  // explicit template argument in the body selects that template; without it the call would choose
  // this overload again and recurse without end.
  void Expect(const LayoutEntry& e, const std::string& key, const std::string& value,
              std::initializer_list<const char*> allowed) const {
    Expect<std::initializer_list<const char*>>(e, key, value, allowed);
  }

  template <typename T>
  T Bind(const LayoutEntry& e, const std::string& event, const std::string& name) const {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) Fail(e, "unknown handler '" + name + "' for " + event);
    // Null when the table holds a handler of another function type. A mouse-move handler named for
    // OnClick is thus refused while the layout loads, not when the click comes.
    const T* handler = std::get_if<T>(&it->second);
    if (!handler) Fail(e, "handler '" + name + "' does not fit the event " + event);
    // The handler is copied into the wrapper, so the component's events do not depend on the
    // handler table once loading is over.
    return Wrap<T>::Around(*handler);
  }

  // Applies each of the entry's properties from the first table that has it.
  void ReadProperties(Building& x, std::initializer_list<const Properties*> tables,
                      const std::string& what) {
    // Setters run in the order the layout gives, at most once for a key, because the reader
    // refuses repeated keys.
    for (const auto& [key, value] : x.entry.properties) {
      const Setter* setter = nullptr;
      for (const Properties* table : tables)
        if (auto it = table->find(key); it != table->end()) {
          setter = &it->second;
          break;
        }
      // A misspelt key stops the load here instead of being passed over.
      if (!setter) Fail(x.entry, "unknown property '" + key + "' for " + what);
      (*setter)(*this, x, key, value);
    }
  }

  void BuildForm(const LayoutEntry& e) {
    // No table is consulted for the form: a kind of two or more characters that begins with T will
    // do.
    if (e.kind.size() < 2 || e.kind[0] != 'T') Fail(e, "unknown kind '" + e.kind + "'");
    Building x{e, &form_};
    ReadProperties(x, {&FormProperties()}, "the form");
    // The rect starts out as zeros, so a missing ClientHeight shows up as 0 and is refused
    // together with zero or negative sizes.
    if (x.rect.width <= 0 || x.rect.height <= 0)
      Fail(e, "the form needs ClientWidth and ClientHeight");
    form_.SetClientSize(x.rect.width, x.rect.height);
    // Lets later entries name the form as their Parent.
    containers_[e.name] = &form_;
  }

  Container* ParentOf(const LayoutEntry& e) const {
    const std::string* parent = e.Find("Parent");
    if (!parent) Fail(e, "component '" + e.name + "' has no Parent");
    auto it = containers_.find(*parent);
    // An unknown name, a component that cannot hold others and a parent declared further down all
    // end here.
    if (it == containers_.end()) Fail(e, "unknown parent '" + *parent + "'");
    return it->second;
  }

  void BuildComponent(const LayoutEntry& e) {
    auto kind = Kinds().find(e.kind);
    if (kind == Kinds().end()) Fail(e, "unknown kind '" + e.kind + "'");
    const Kind& k = kind->second;
    // Resolved before make, so a bad Parent fails before a component or browser pane exists. Null
    // marks a component that has no place in a container.
    Container* parent = k.control ? ParentOf(e) : nullptr;
    std::unique_ptr<Component> component = k.make(*this, e);
    Building x{e, component.get()};
    // A copy, so a label's own Font.Color changes neither the form's font nor the next label's.
    x.font = font_;
    if (k.control)
      ReadProperties(x, {&ControlProperties(), &k.own}, e.kind);
    else
      ReadProperties(x, {&k.own}, e.kind);
    if (k.finish) k.finish(x);
    if (!parent) {
      form_.Adopt(std::move(component));
      return;
    }
    // Taken before the move below empties component; Insert and containers_ go on with this
    // pointer after ownership has passed to the form.
    auto* control = static_cast<Control*>(component.get());
    // The parent's own bounds were set when its entry was built, so its client area can already be
    // asked for.
    control->SetBounds(x.client_aligned ? parent->ClientRect() : x.rect);
    form_.Adopt(std::move(component));
    parent->Insert(control);
    // Names are unique within a layout (ReadLayout refuses repeats), so this never replaces an
    // earlier container.
    if (auto* container = dynamic_cast<Container*>(control)) containers_[e.name] = container;
  }

  std::shared_ptr<ScaledPicture> Picture(const LayoutEntry& e, const std::string& name) {
    // A missing picture, or variants whose sizes disagree, becomes a LayoutError that carries the
    // entry's line as well as the original message.
    try {
      return LoadScaledPicture(name);
    } catch (const std::exception& error) {
      Fail(e, error.what());
    }
  }

  Form& form_;
  // Held by reference, like the other arguments, because the Builder is a temporary that ends
  // within LoadLayout.
  const std::string& source_;
  const HandlerTable& handlers_;
  browser::PaneFactory& panes_;
  // Containers built so far, by component name; the pointers do not own them.
  std::map<std::string, Container*> containers_;
  Font font_;
};

}  // namespace

void Form::LoadLayout(std::string_view text, const std::string& source,
                      const HandlerTable& handlers, browser::PaneFactory& panes) {
  Builder(*this, source, handlers, panes).Build(text);
}

}  // namespace platform
