// The portal passwords the user chose to keep, in the desktop's secret
// store (the Secret Service, through libsecret), under a schema of the
// program's own with the page's origin and the user name as attributes.
// Nothing here writes a password anywhere else: not to a file, not to the
// log, not into an error text.
//
// Every call answers later, on the main loop; no answer comes once the
// store object is gone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/gobject_ref.h"

typedef struct _SecretService SecretService;
typedef struct _GCancellable GCancellable;

namespace browser {

struct SavedAccount {
  std::string user;
  std::string password;
};

class SecretStore {
 public:
  // Why the store cannot be used, for the log (empty: it can).
  using Done = std::function<void(const std::string& problem)>;
  using Found = std::function<void(const std::string& problem, std::vector<SavedAccount>)>;

  SecretStore();
  ~SecretStore();
  SecretStore(const SecretStore&) = delete;
  SecretStore& operator=(const SecretStore&) = delete;

  // Whether a secret store runs and its default collection is, or can be,
  // unlocked (the desktop may ask for its password).
  void CheckUsable(Done done);
  // The accounts saved for `origin`, newest first.
  void Find(const std::string& origin, Found found);
  // Keeps `password` for `user` on `origin`, in place of one kept before.
  void Save(const std::string& origin, const std::string& user, const std::string& password,
            Done done);
  void Forget(const std::string& origin, const std::string& user, Done done);

 private:
  struct Call;
  void WithService(std::function<void(SecretService*, const std::string& problem)> then);

  support::GRef<GCancellable> cancellable_;
  support::GRef<SecretService> service_;
  std::shared_ptr<SecretStore*> self_;  // cleared on destruction, for late answers
};

}  // namespace browser
