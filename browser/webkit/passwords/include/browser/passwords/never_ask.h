// The user names for which the user said 此账号不再询问: kept in the
// program's own configuration folder (it holds no secret), by origin.
#pragma once

#include <string>

namespace browser {

class NeverAsk {
 public:
  // The list in `path` (a key file, a group per origin).
  explicit NeverAsk(std::string path);

  // The list under the user's configuration folder.
  static std::string DefaultPath();

  bool Has(const std::string& origin, const std::string& user) const;
  // Adds `user`; false with `error` set when the file cannot be written.
  bool Add(const std::string& origin, const std::string& user, std::string& error);

 private:
  std::string path_;
};

}  // namespace browser
