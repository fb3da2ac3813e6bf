// Reads a window layout: the text resource that declares a form's components.
//
// One component per line, in layout order:
//   <name> <kind> <Property>=<value> ...
// Values are bare words or double-quoted strings (\" and \\ inside quotes).
// Blank lines and lines starting with '#' are ignored. The first component
// line declares the form itself.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class LayoutError : public std::runtime_error {
 public:
  LayoutError(std::string source, int line, const std::string& what)
      : std::runtime_error(source + " line " + std::to_string(line) + ": " + what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct LayoutEntry {
  int line = 0;
  std::string name;
  std::string kind;
  std::vector<std::pair<std::string, std::string>> properties;  // in written order

  // The value of a property, or nullptr when the entry does not set it.
  const std::string* Find(std::string_view property) const;
};

// Splits the text into entries; throws LayoutError for malformed lines and
// for names declared twice.
std::vector<LayoutEntry> ReadLayout(std::string_view text, const std::string& source);

}  // namespace platform
