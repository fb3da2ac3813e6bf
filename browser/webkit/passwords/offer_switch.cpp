#include "browser/passwords/offer_switch.h"

#include <glib.h>

#include "support/gobject_ref.h"

namespace browser {
namespace {

void FreeKeyFile(GKeyFile* file) { g_key_file_free(file); }

}  // namespace

OfferSwitch ReadOfferSwitch(const std::string& path) {
  OfferSwitch result;
  support::Owned<GKeyFile, FreeKeyFile> file(g_key_file_new());
  support::GErrorPtr error;
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, error.out())) {
    // A file that is there but cannot be read was meant to say something:
    // the offer stays off rather than on against the administrator's will.
    if (!g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
      result.offer = false;
      result.problem = path + ": " + error.message();
    }
    return result;
  }
  support::GErrorPtr value_error;
  const gboolean offer =
      g_key_file_get_boolean(file.get(), "passwords", "offer", value_error.out());
  if (value_error) {
    // A missing key leaves the shipped default; a value that is not a
    // boolean ("no", "off") most likely meant off, and the log names it.
    if (!g_error_matches(value_error.get(), G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_KEY_NOT_FOUND) &&
        !g_error_matches(value_error.get(), G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND)) {
      result.offer = false;
      result.problem = path + ": " + value_error.message();
    }
    return result;
  }
  result.offer = offer;
  return result;
}

}  // namespace browser
