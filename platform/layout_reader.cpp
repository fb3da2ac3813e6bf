/*
 * Turns layout text into a list of entries, one for each line that is neither blank nor a #
 * comment. ReadLayout cuts the text into lines and counts them; a LineScanner then walks one line
 * from left to right, keeping its position between calls. A line such as Ok TImage Left=12
 * Hint="Go on" gives a name, a kind and two properties in their written order. The first fault
 * throws a LayoutError with the line's number, so no partial list is returned.
 */
#include "platform/layout_reader.h"

#include <cctype>
#include <set>

namespace platform {

const std::string* LayoutEntry::Find(std::string_view property) const {
  for (const auto& [key, value] : properties)
    if (key == property) return &value;
  return nullptr;
}

namespace {

class LineScanner {
 public:
  LineScanner(std::string_view line, const std::string& source, int number)
      : line_(line), source_(source), number_(number) {}

  bool AtEnd() {
    SkipSpaces();
    return pos_ >= line_.size();
  }

  std::string Word() {
    SkipSpaces();
    std::size_t start = pos_;
    // The cast matters because isspace is undefined for negative values, which the bytes of UTF-8
    // text can be as plain char.
    while (pos_ < line_.size() && !std::isspace(static_cast<unsigned char>(line_[pos_])) &&
           line_[pos_] != '=')
      ++pos_;
    if (start == pos_) Fail("a name was expected");
    return std::string(line_.substr(start, pos_ - start));
  }

  // Neither this nor Value skips spaces, so "Left = 12" and "Left= 12" are both refused.
  void Expect(char c, const std::string& after) {
    if (pos_ >= line_.size() || line_[pos_] != c)
      Fail(std::string("'") + c + "' expected after '" + after + "'");
    ++pos_;
  }

  std::string Value(const std::string& property) {
    if (pos_ < line_.size() && line_[pos_] == '"') return Quoted(property);
    std::size_t start = pos_;
    while (pos_ < line_.size() && !std::isspace(static_cast<unsigned char>(line_[pos_]))) ++pos_;
    if (start == pos_) Fail("property '" + property + "' has no value");
    return std::string(line_.substr(start, pos_ - start));
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw LayoutError(source_, number_, what);
  }

 private:
  void SkipSpaces() {
    while (pos_ < line_.size() && std::isspace(static_cast<unsigned char>(line_[pos_]))) ++pos_;
  }

  std::string Quoted(const std::string& property) {
    ++pos_;  // opening quote
    std::string out;
    while (pos_ < line_.size()) {
      char c = line_[pos_++];
      if (c == '"') return out;
      // A backslash makes the next character literal: \" gives a quote, and \n gives the letter n,
      // not a line break.
      if (c == '\\' && pos_ < line_.size()) c = line_[pos_++];
      out.push_back(c);
    }
    Fail("the value of '" + property + "' lacks its closing quote");
  }

  std::string_view line_;
  const std::string& source_;
  int number_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<LayoutEntry> ReadLayout(std::string_view text, const std::string& source) {
  std::vector<LayoutEntry> entries;
  std::set<std::string> names;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    LineScanner scan(line, source, number);
    if (scan.AtEnd()) continue;
    // AtEnd has just shown that the line holds more than white space, so first is a valid index.
    std::size_t first = line.find_first_not_of(" \t");
    if (line[first] == '#') continue;

    LayoutEntry entry;
    entry.line = number;
    entry.name = scan.Word();
    if (scan.AtEnd()) scan.Fail("component '" + entry.name + "' has no kind");
    entry.kind = scan.Word();
    while (!scan.AtEnd()) {
      std::string key = scan.Word();
      scan.Expect('=', key);
      std::string value = scan.Value(key);
      // Refusing repeats here means that Find, which returns the first match, has just one to
      // return.
      if (entry.Find(key)) scan.Fail("property '" + key + "' is set twice");
      entry.properties.emplace_back(std::move(key), std::move(value));
    }
    if (!names.insert(entry.name).second)
      scan.Fail("component '" + entry.name + "' is declared twice");
    entries.push_back(std::move(entry));
    if (end == text.size()) break;
  }
  return entries;
}

}  // namespace platform
