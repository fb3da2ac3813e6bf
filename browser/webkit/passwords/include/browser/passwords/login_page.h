// Which addresses are the portal's log-in page, compared by exact origin
// (scheme, host and port) and path: a saved password goes into that page
// only, never into a look-alike on another host or port.
#pragma once

#include <string>

namespace browser {

// "scheme://host:port" of an http(s) address, with the scheme's default
// port written out; empty for anything else (or an address that does not
// parse).
std::string OriginOf(const std::string& address);

class LoginPage {
 public:
  // `address`: the log-in page's address, fixed when the program is built.
  explicit LoginPage(std::string address);

  const std::string& address() const { return address_; }
  const std::string& origin() const { return origin_; }
  // The path the page lies at ("/gaozhong/personal/login.aspx").
  const std::string& path() const { return path_; }
  // True for the log-in page itself, whatever its query and fragment.
  bool Is(const std::string& address) const;
  // True for any page of the portal's origin.
  bool SameOrigin(const std::string& address) const;

 private:
  std::string address_, origin_, path_;
};

}  // namespace browser
