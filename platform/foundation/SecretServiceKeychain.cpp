#include "platform/foundation/SecretServiceKeychain.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Text.h"

namespace {
// libsecret (and the gcrypt it brings) is loaded only when the keychain first uses the keyring,
// after the bus has shown a Secret Service: a process without one never loads it. Every
// libsecret function used here, declared with the library's own prototypes.
#define YV_SECRET_FUNCTIONS(X)         \
    X(secret_service_get_sync)         \
    X(secret_service_lookup_sync)      \
    X(secret_service_search_sync)      \
    X(secret_service_store_sync)       \
    X(secret_service_clear_sync)       \
    X(secret_item_get_secret)          \
    X(secret_item_set_attributes_sync) \
    X(secret_item_set_label_sync)      \
    X(secret_value_new)                \
    X(secret_value_get)                \
    X(secret_value_get_content_type)   \
    X(secret_value_unref)

struct SecretFunctions {
#define YV_SECRET_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
    YV_SECRET_FUNCTIONS(YV_SECRET_FUNCTION_MEMBER)
#undef YV_SECRET_FUNCTION_MEMBER
};

struct SecretLibrary {
    SecretFunctions functions;
    bool loaded = false;
    std::string why;  // when not loaded
};

SecretLibrary loadSecretLibrary() {
    SecretLibrary l;
    void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        l.why = std::string("libsecret could not be loaded: ") + (error ? error : "unknown error");
        return l;
    }
    // The library stays loaded for the rest of the process: GLib keeps its types registered.
    bool complete = true;
#define YV_SECRET_FUNCTION_LOAD(name)                                              \
    l.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    complete = complete && l.functions.name != nullptr;
    YV_SECRET_FUNCTIONS(YV_SECRET_FUNCTION_LOAD)
#undef YV_SECRET_FUNCTION_LOAD
    if (!complete) {
        l.why = "libsecret lacks a function this program needs";
        return l;
    }
    l.loaded = true;
    return l;
}

const SecretLibrary& secretLibraryLoad() {
    static const SecretLibrary library = loadSecretLibrary();
    return library;
}

// The functions, or null when the library could not be loaded (secretService() says why; every
// other call is made only with a service it opened).
const SecretFunctions* secretLibrary() {
    const SecretLibrary& l = secretLibraryLoad();
    return l.loaded ? &l.functions : nullptr;
}

// No call waits longer for the bus or the service, except one that waits for the user at a
// password prompt.
constexpr int kBusTimeoutMs = 5000;

SecretSchema schemaNamed(const char* name) {
    SecretSchema schema{};
    schema.name = name;
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"home", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[2] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}
const SecretSchema& itemSchema() {
    static const SecretSchema schema = schemaNamed(yv::SecretServiceKeychain::kSchemaName);
    return schema;
}
const SecretSchema& damagedItemSchema() {
    static const SecretSchema schema = schemaNamed(yv::SecretServiceKeychain::kDamagedSchemaName);
    return schema;
}

// Owners of GLib objects.
struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
struct GObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
struct GVariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
struct GHashTableUnref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using AttributesPtr = std::unique_ptr<GHashTable, GHashTableUnref>;
struct SecretValueUnref {
    void operator()(SecretValue* v) const { secretLibrary()->secret_value_unref(v); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
struct ItemListFree {
    void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

std::string messageOf(const ErrorPtr& e) { return e && e->message ? e->message : "unknown error"; }

// Attribute values travel as D-Bus strings: UTF-8 without NUL.
bool isAttributeText(const std::string& s) { return yv::Text::isValidUTF8(s) && s.find('\0') == std::string::npos; }

AttributesPtr attributesOf(const std::string& home, const std::string& service, const std::string& account) {
    if (!isAttributeText(home) || !isAttributeText(service) || !isAttributeText(account)) return nullptr;
    AttributesPtr a(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(a.get(), g_strdup("home"), g_strdup(home.c_str()));
    g_hash_table_insert(a.get(), g_strdup("service"), g_strdup(service.c_str()));
    g_hash_table_insert(a.get(), g_strdup("account"), g_strdup(account.c_str()));
    return a;
}

// The session bus, only when one is there to be reached: GLib would otherwise try to launch a
// bus of its own. The connection is GLib's shared one (libsecret uses it too); losing it must not
// end the application, as it would by default.
GDBusConnection* sessionBus(std::string& why) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat st {};
        const std::string socket = runtime && *runtime ? std::string(runtime) + "/bus" : std::string();
        if (socket.empty() || ::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
            why = "no session bus";
            return nullptr;
        }
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    ErrorPtr owned(error);
    if (!bus) {
        why = "the session bus cannot be reached (" + messageOf(owned) + ")";
        return nullptr;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

VariantPtr call(GDBusConnection* bus, const char* name, const char* path, const char* interface, const char* method,
                GVariant* parameters, const char* replyType, std::string& why) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, name, path, interface, method, parameters, G_VARIANT_TYPE(replyType),
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMs, nullptr, &error);
    ErrorPtr owned(error);
    if (!reply) why = std::string(method) + " failed (" + messageOf(owned) + ")";
    return VariantPtr(reply);
}

struct ServiceRef {
    SecretService* service = nullptr;
    std::string why;
};
// libsecret's shared proxy of the service, with a session that encrypts the secrets on the bus.
ServiceRef secretService() {
    GError* error = nullptr;
    ServiceRef ref;
    if (!secretLibrary()) {
        ref.why = secretLibraryLoad().why;
        return ref;
    }
    ref.service = secretLibrary()->secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    ErrorPtr owned(error);
    if (!ref.service) ref.why = messageOf(owned);
    return ref;
}

bool isText(SecretValue* value) {
    if (!value) return false;
    const char* type = secretLibrary()->secret_value_get_content_type(value);
    gsize length = 0;
    const gchar* bytes = secretLibrary()->secret_value_get(value, &length);
    return type && std::string_view(type) == "text/plain" && yv::Text::isValidUTF8(std::string_view(bytes, length));
}

std::string itemLabel(const std::string& service, const std::string& account) {
    return "Yovena: " + service + " (" + account + ")";
}

// Moves a damaged item out of the way of lookups and writes, keeping it in the keyring.
void setAside(SecretItem* item, const std::string& home, const std::string& service, const std::string& account) {
    yv::DamagedFiles::Report report{"Keychain", "the keyring's item of service \"" + service + "\"", "not text", {}};
    auto attributes = attributesOf(home, service, account);
    GError* error = nullptr;
    if (attributes && secretLibrary()->secret_item_set_attributes_sync(item, &damagedItemSchema(), attributes.get(),
                                                                       nullptr, &error)) {
        secretLibrary()->secret_item_set_label_sync(item, (itemLabel(service, account) + " (damaged)").c_str(), nullptr,
                                                    nullptr);
        report.setAsidePath = std::string("an item of schema ") + yv::SecretServiceKeychain::kDamagedSchemaName;
    }
    ErrorPtr owned(error);
    yv::DamagedFiles::report(report);
}
// Sets aside every item of these attributes whose secret is not text.
void setAsideItemsThatAreNotText(SecretService* secretService, GHashTable* attributes, const std::string& home,
                                 const std::string& service, const std::string& account) {
    GError* error = nullptr;
    const auto flags =
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    ItemListPtr items(
        secretLibrary()->secret_service_search_sync(secretService, &itemSchema(), attributes, flags, nullptr, &error));
    ErrorPtr ownedError(error);
    for (GList* l = items.get(); l; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        SecretValuePtr value(secretLibrary()->secret_item_get_secret(item));
        if (value && !isText(value.get())) setAside(item, home, service, account);
    }
}
}  // namespace

namespace yv::SecretServiceKeychain {

std::optional<std::string> unavailableBecause() {
    std::string why;
    GDBusConnection* bus = sessionBus(why);
    if (!bus) return why;
    std::unique_ptr<GDBusConnection, GObjectUnref> owned(bus);
    auto owner = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                      g_variant_new("(s)", "org.freedesktop.secrets"), "(b)", why);
    if (!owner) return why;
    gboolean running = FALSE;
    g_variant_get(owner.get(), "(b)", &running);
    if (!running) return std::string("no Secret Service on the session bus");
    auto alias = call(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                      "ReadAlias", g_variant_new("(s)", "default"), "(o)", why);
    if (!alias) return why;
    const gchar* collection = nullptr;
    g_variant_get(alias.get(), "(&o)", &collection);
    if (!collection || std::string_view(collection) == "/") return std::string("the keyring has no default collection");
    auto locked = call(bus, "org.freedesktop.secrets", collection, "org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), "(v)", why);
    if (!locked) return why;
    GVariant* inner = nullptr;
    g_variant_get(locked.get(), "(v)", &inner);
    VariantPtr value(inner);
    const bool isLocked =
        value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (isLocked && !(display && *display) && !(wayland && *wayland))
        return std::string("the keyring is locked and no display can ask for its password");
    ServiceRef service = secretService();
    if (!service.service) return "the Secret Service cannot be opened (" + service.why + ")";
    g_object_unref(service.service);
    return std::nullopt;
}

namespace {
Lookup readFromKeyring(const std::string& home, const std::string& service, const std::string& account) {
    Lookup result;
    auto attributes = attributesOf(home, service, account);
    if (!attributes) return result;
    ServiceRef ref = secretService();
    if (!ref.service) {
        result.outcome = Lookup::Outcome::Failed;
        return result;
    }
    std::unique_ptr<SecretService, GObjectUnref> owned(ref.service);
    // The service's own look-up (search, unlock, secret) costs a few bus calls; item objects,
    // which cost many more, are made only for an item to set aside.
    auto read = [&](SecretValuePtr& value) {
        GError* error = nullptr;
        value.reset(
            secretLibrary()->secret_service_lookup_sync(ref.service, &itemSchema(), attributes.get(), nullptr, &error));
        ErrorPtr ownedError(error);
        return !ownedError;
    };
    SecretValuePtr value;
    if (!read(value)) {
        result.outcome = Lookup::Outcome::Failed;
        return result;
    }
    if (value && !isText(value.get())) {
        setAsideItemsThatAreNotText(ref.service, attributes.get(), home, service, account);
        if (!read(value)) {
            result.outcome = Lookup::Outcome::Failed;
            return result;
        }
    }
    if (!value || !isText(value.get())) return result;
    gsize length = 0;
    const gchar* bytes = secretLibrary()->secret_value_get(value.get(), &length);
    result.outcome = Lookup::Outcome::Found;
    result.password.assign(bytes, length);
    return result;
}

// The items read, kept until the keyring says that anything changed: a look-up costs several
// bus calls (milliseconds), and the user agent of every request reads the device identifier.
// The service's signals (an item created, changed or deleted, a collection locked or unlocked)
// and a new owner of its name are received on a context of our own, dispatched before every use
// of the cache; the service sends a change's signals before its answer to the change, so a change
// made before a look-up (by this process or another) is seen by it. Used under the keychain's lock.
struct KeyringItemCache {
    GMainContext* context = nullptr;  // none: not watching, every look-up asks the keyring
    bool changed = true;
    std::map<std::tuple<std::string, std::string, std::string>, Lookup> items;
};
KeyringItemCache& keyringItemCache() {
    static KeyringItemCache c;
    return c;
}

void onKeyringChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                      gpointer cache) {
    static_cast<KeyringItemCache*>(cache)->changed = true;
}

// The cache, brought up to date; nothing when the keyring's changes cannot be watched.
KeyringItemCache* upToDateCache() {
    KeyringItemCache& c = keyringItemCache();
    if (!c.context) {
        std::string why;
        GDBusConnection* bus = sessionBus(why);
        if (!bus) return nullptr;
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        g_dbus_connection_signal_subscribe(bus, "org.freedesktop.secrets", nullptr, nullptr, nullptr, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, onKeyringChanged, &c, nullptr);
        g_dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                           "/org/freedesktop/DBus", "org.freedesktop.secrets", G_DBUS_SIGNAL_FLAGS_NONE,
                                           onKeyringChanged, &c, nullptr);
        g_main_context_pop_thread_default(context);
        g_object_unref(bus);  // the subscriptions keep GLib's shared connection
        c.context = context;
        c.changed = true;
    }
    while (g_main_context_pending(c.context)) g_main_context_iteration(c.context, FALSE);
    if (c.changed) {
        c.items.clear();
        c.changed = false;
    }
    return &c;
}
}  // namespace

Lookup lookup(const std::string& home, const std::string& service, const std::string& account) {
    KeyringItemCache* cache = upToDateCache();
    const auto key = std::make_tuple(home, service, account);
    if (cache) {
        auto it = cache->items.find(key);
        if (it != cache->items.end()) return it->second;
    }
    Lookup found = readFromKeyring(home, service, account);
    // A failure is not kept: the next look-up asks again.
    if (cache && found.outcome != Lookup::Outcome::Failed) cache->items[key] = found;
    return found;
}

bool store(const std::string& home, const std::string& service, const std::string& account,
           const std::string& password) {
    auto attributes = attributesOf(home, service, account);
    if (!attributes || !yv::Text::isValidUTF8(password)) return false;
    ServiceRef ref = secretService();
    if (!ref.service) return false;
    std::unique_ptr<SecretService, GObjectUnref> owned(ref.service);
    SecretValuePtr value(
        secretLibrary()->secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain"));
    GError* error = nullptr;
    const bool stored = secretLibrary()->secret_service_store_sync(
        ref.service, &itemSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT, itemLabel(service, account).c_str(),
        value.get(), nullptr, &error);
    ErrorPtr ownedError(error);
    return stored;
}

bool clear(const std::string& home, const std::string& service, const std::string& account) {
    auto attributes = attributesOf(home, service, account);
    if (!attributes) return false;
    ServiceRef ref = secretService();
    if (!ref.service) return false;
    std::unique_ptr<SecretService, GObjectUnref> owned(ref.service);
    GError* error = nullptr;
    const bool cleared =
        secretLibrary()->secret_service_clear_sync(ref.service, &itemSchema(), attributes.get(), nullptr, &error);
    ErrorPtr ownedError(error);
    return cleared;
}

}  // namespace yv::SecretServiceKeychain
