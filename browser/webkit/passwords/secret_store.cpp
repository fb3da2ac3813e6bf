/*
 * Stores, finds and deletes portal passwords in the desktop's keyring through libsecret, without
 * blocking. Each request packs its continuation into a Call, which Answer runs and frees when the
 * reply comes, unless the store has been destroyed. CheckUsable and Find first get the service
 * through WithService, which keeps it for later; Save and Forget use libsecret's password
 * functions, which need no service from here. Results come back through callbacks, where an empty
 * problem text means success.
 */
#include "browser/passwords/secret_store.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <utility>

namespace browser {
namespace {

// The program's own schema: its items are found by origin and user name,
// and no other program's items are ever read. A constant, made once.
const SecretSchema* Schema() {
  static SecretSchema* schema = secret_schema_new(
      "cn.velmaro.Client.PortalPassword", SECRET_SCHEMA_NONE, "origin",
      SECRET_SCHEMA_ATTRIBUTE_STRING, "user", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
  return schema;
}

// Joins what failed with the library's own message; with a null error the first part stands alone.
std::string Problem(const char* what, const GError* error) {
  return std::string(what) + (error ? std::string("：") + error->message : std::string());
}

// With a null user the table holds the origin only and so matches every account saved for it. The
// keys are literals and are not freed; the values are copies the table frees. The caller owns the
// table.
GHashTable* Attributes(const std::string& origin, const std::string* user) {
  GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free);
  g_hash_table_insert(attributes, const_cast<char*>("origin"), g_strdup(origin.c_str()));
  if (user) g_hash_table_insert(attributes, const_cast<char*>("user"), g_strdup(user->c_str()));
  return attributes;
}

void FreeTable(GHashTable* table) { g_hash_table_unref(table); }
using Table = support::Owned<GHashTable, FreeTable>;

}  // namespace

// What an answer of libsecret's needs to find its way back: the store, if
// it is still there, and what to do.
struct SecretStore::Call {
  // Points to the store's own pointer, not to the store: the destructor sets that to null, so an
  // answer finds out even if something still holds the shared pointer.
  std::weak_ptr<SecretStore*> store;
  std::function<void(SecretStore&, GObject*, GAsyncResult*)> then;

  static void Answer(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership back from the C callback, so the Call is freed on every path, also when the
    // store is gone and nothing is run.
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    auto store = call->store.lock();
    if (store && *store) call->then(**store, source, result);
  }
};

SecretStore::SecretStore()
    : cancellable_(support::GRef<GCancellable>::Adopt(g_cancellable_new())),
      self_(std::make_shared<SecretStore*>(this)) {}

SecretStore::~SecretStore() {
  *self_ = nullptr;
  // Answers to cancelled requests may still come in. They find the pointer already null and drop
  // out, so callers get no callback after this.
  g_cancellable_cancel(cancellable_.get());
}

// Once the service is known, `then` runs before this returns; the first time it runs later, from
// the main loop. Callers must work with both. A failure is not remembered, so the next request
// tries again.
void SecretStore::WithService(std::function<void(SecretService*, const std::string&)> then) {
  if (service_) {
    then(service_.get(), {});
    return;
  }
  auto* call =
      new Call{self_, [then = std::move(then)](SecretStore& store, GObject*, GAsyncResult* result) {
                 support::GErrorPtr error;
                 SecretService* service = secret_service_get_finish(result, error.out());
                 if (!service) {
                   then(nullptr, Problem("没有可用的密钥环服务", error.get()));
                   return;
                 }
                 store.service_ = support::GRef<SecretService>::Adopt(service);
                 then(service, {});
               }};
  secret_service_get(SECRET_SERVICE_NONE, cancellable_.get(), Call::Answer, call);
}

// Goes from the service to the default collection and, if that is locked, to an unlock request.
// `done` gets an empty text once a password could be saved.
void SecretStore::CheckUsable(Done done) {
  WithService([this, done = std::move(done)](SecretService* service, const std::string& problem) {
    if (!service) return done(problem);
    auto* call = new Call{
        self_, [done](SecretStore& store, GObject*, GAsyncResult* result) {
          support::GErrorPtr error;
          SecretCollection* found = secret_collection_for_alias_finish(result, error.out());
          // Both errors mean that nothing owns the service's name on the bus. That is told in
          // plain words, without the D-Bus message.
          if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
              g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
            return done(Problem("没有运行的密钥环服务", nullptr));
          if (error) return done(Problem("密钥环服务没有回答", error.get()));
          // No default collection yet: the first save makes it.
          if (!found) return done({});
          auto collection = support::GRef<SecretCollection>::Adopt(found);
          if (!secret_collection_get_locked(collection.get())) return done({});
          // Locked: the desktop asks the user for the keyring's password.
          GList* objects = g_list_append(nullptr, collection.get());
          auto* unlock =
              new Call{store.self_, [done](SecretStore&, GObject* source, GAsyncResult* result) {
                         support::GErrorPtr error;
                         GList* unlocked = nullptr;
                         secret_service_unlock_finish(SECRET_SERVICE(source), result, &unlocked,
                                                      error.out());
                         // Judged by what was unlocked, not by the error: an empty list counts as
                         // still locked even if no error is set. It is read before the list is
                         // freed.
                         const bool opened = unlocked != nullptr;
                         g_list_free_full(unlocked, g_object_unref);
                         done(opened ? std::string() : Problem("密钥环保持锁定", error.get()));
                       }};
          secret_service_unlock(store.service_.get(), objects, store.cancellable_.get(),
                                Call::Answer, unlock);
          g_list_free(objects);
        }};
    secret_collection_for_alias(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                cancellable_.get(), Call::Answer, call);
  });
}

// Gives the accounts for an origin, the most recently changed first; the pane fills in the first
// one.
void SecretStore::Find(const std::string& origin, Found found) {
  WithService([this, origin, found = std::move(found)](SecretService* service,
                                                       const std::string& problem) {
    if (!service) return found(problem, {});
    Table attributes(Attributes(origin, nullptr));
    auto* call = new Call{
        self_, [found](SecretStore&, GObject* source, GAsyncResult* result) {
          support::GErrorPtr error;
          GList* items = secret_service_search_finish(SECRET_SERVICE(source), result, error.out());
          if (error) return found(Problem("不能读取密钥环", error.get()), {});
          struct Dated {
            SavedAccount account;
            guint64 modified;
          };
          std::vector<Dated> dated;
          bool locked = false;
          for (GList* it = items; it; it = it->next) {
            auto* item = SECRET_ITEM(it->data);
            // Still locked although the search asked for unlocking, so its secret cannot be read.
            // It is only noted, for the verdict at the end.
            if (secret_item_get_locked(item)) {
              locked = true;
              continue;
            }
            Table kept(secret_item_get_attributes(item));
            const char* user = static_cast<const char*>(g_hash_table_lookup(kept.get(), "user"));
            SecretValue* value = secret_item_get_secret(item);
            const char* text = value ? secret_value_get_text(value) : nullptr;
            // `user` belongs to the attribute table and `text` to the secret value, so both are
            // copied before those are released. An item without a user name or without a text
            // secret is left out.
            if (user && text) dated.push_back({{user, text}, secret_item_get_modified(item)});
            if (value) secret_value_unref(value);
          }
          g_list_free_full(items, g_object_unref);
          // Items changed at 100, 300 and 200 come out as 300, 200, 100; equal times keep the
          // order of the search.
          std::stable_sort(dated.begin(), dated.end(),
                           [](const Dated& a, const Dated& b) { return a.modified > b.modified; });
          std::vector<SavedAccount> accounts;
          for (Dated& d : dated) accounts.push_back(std::move(d.account));
          // Locked items are a problem only if nothing else was found: one readable and one locked
          // give one account and no problem, two locked give the problem text, and no items at all
          // give an empty list without one.
          found(locked && accounts.empty() ? std::string("密钥环保持锁定") : std::string(),
                std::move(accounts));
        }};
    // Without the flag for all matches a single item would come back. Secrets are loaded along
    // with the items, so the loop above can read them without another request.
    secret_service_search(service, Schema(), attributes.get(),
                          static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                         SECRET_SEARCH_LOAD_SECRETS),
                          cancellable_.get(), Call::Answer, call);
  });
}

// An item with the same origin and user is replaced, so updating a password and saving a new one
// are the same call.
void SecretStore::Save(const std::string& origin, const std::string& user,
                       const std::string& password, Done done) {
  Table attributes(Attributes(origin, &user));
  // For display in keyring programs only; lookups go by the attributes.
  const std::string label = "Velmaro资源平台：" + user + "（" + origin + "）";
  auto* call =
      new Call{self_, [done = std::move(done)](SecretStore&, GObject*, GAsyncResult* result) {
                 support::GErrorPtr error;
                 if (!secret_password_store_finish(result, error.out()))
                   return done(Problem("密码没有存入密钥环", error.get()));
                 done({});
               }};
  secret_password_storev(Schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                         password.c_str(), cancellable_.get(), Call::Answer, call);
}

void SecretStore::Forget(const std::string& origin, const std::string& user, Done done) {
  Table attributes(Attributes(origin, &user));
  auto* call =
      new Call{self_, [done = std::move(done)](SecretStore&, GObject*, GAsyncResult* result) {
                 support::GErrorPtr error;
                 // The return value is also false when nothing matched, so only the error decides:
                 // forgetting an account that is no longer stored counts as done.
                 secret_password_clear_finish(result, error.out());
                 done(error ? Problem("密码没有从密钥环删除", error.get()) : std::string());
               }};
  secret_password_clearv(Schema(), attributes.get(), cancellable_.get(), Call::Answer, call);
}

}  // namespace browser
