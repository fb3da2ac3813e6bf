/*
 * Keeps the accounts nobody wants to be asked about in a key file, with one group for each origin
 * and a list of user names in it. Has and Add both read the file afresh through Load and Users, so
 * nothing is cached and an entry counts as soon as it is saved.
 */
#include "browser/passwords/never_ask.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <vector>

#include "support/gobject_ref.h"

namespace browser {
namespace {

constexpr const char* kKey = "never-ask";

void FreeKeyFile(GKeyFile* file) { g_key_file_free(file); }
using KeyFile = support::Owned<GKeyFile, FreeKeyFile>;

KeyFile Load(const std::string& path) {
  KeyFile file(g_key_file_new());
  // No file, or one that cannot be read: nobody is on the list, and the
  // user is asked as before.
  g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  return file;
}

// Copies the names out, so the result stays valid once the key file is freed, as it is in Has
// before the loop runs. A missing group or key gives a null list and a count of 0, hence an empty
// vector.
std::vector<std::string> Users(GKeyFile* file, const std::string& origin) {
  std::vector<std::string> users;
  gsize count = 0;
  gchar** list = g_key_file_get_string_list(file, origin.c_str(), kKey, &count, nullptr);
  for (gsize i = 0; i < count; ++i) users.emplace_back(list[i]);
  g_strfreev(list);
  return users;
}

}  // namespace

NeverAsk::NeverAsk(std::string path) : path_(std::move(path)) {}

std::string NeverAsk::DefaultPath() {
  support::GChars path(
      g_build_filename(g_get_user_config_dir(), "velmaro", "passwords-never-ask.conf", nullptr));
  return path.get();
}

bool NeverAsk::Has(const std::string& origin, const std::string& user) const {
  for (const std::string& listed : Users(Load(path_).get(), origin))
    if (listed == user) return true;
  return false;
}

bool NeverAsk::Add(const std::string& origin, const std::string& user, std::string& error) {
  // The save below rewrites the whole file, so the other origins' lists are read first and go back
  // with it.
  KeyFile file = Load(path_);
  std::vector<std::string> users = Users(file.get(), origin);
  for (const std::string& listed : users)
    if (listed == user) return true;
  users.push_back(user);
  std::vector<const gchar*> list;
  // These pointers borrow from users, which must not change until the list is stored.
  for (const std::string& listed : users) list.push_back(listed.c_str());
  g_key_file_set_string_list(file.get(), origin.c_str(), kKey, list.data(), list.size());
  support::GChars folder(g_path_get_dirname(path_.c_str()));
  g_mkdir_with_parents(folder.get(), 0700);
  support::GErrorPtr failure;
  if (!g_key_file_save_to_file(file.get(), path_.c_str(), failure.out())) {
    error = failure.message();
    return false;
  }
  return true;
}

}  // namespace browser
