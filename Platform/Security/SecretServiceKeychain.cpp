// The Secret Service store: the items live in the session's keyring (the
// default collection) through libsecret. Every item carries the whole
// attribute set of its class (empty texts for attributes it lacks), so that
// an item is named exactly by its attributes.
//
// Without a session bus (no DBUS_SESSION_BUS_ADDRESS and no bus socket in
// XDG_RUNTIME_DIR) nothing is asked of D-Bus at all, so that no bus daemon is
// launched on the side; every call answers errSecNotAvailable.

#include "Security/KeychainBackend.h"

#include <libsecret/secret.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

namespace platform::keychain {
namespace {

// Ties a keychain tag to the attribute name used in the keyring. The names are the stored format:
// renaming one would leave items already saved out of reach of later searches.
struct AttributeName {
    SecKeychainAttrType tag;
    const char* name;
};

// These names must match the ones in kInternetSchema, since libsecret checks attributes against
// the schema. The label tag is left out: it travels as the item's own label, so it never takes
// part in a search.
constexpr AttributeName kInternetAttributes[] = {
    {kSecServerItemAttr, "server"},     {kSecSecurityDomainItemAttr, "security-domain"},
    {kSecAccountItemAttr, "account"},   {kSecPathItemAttr, "path"},
    {kSecPortItemAttr, "port"},         {kSecProtocolItemAttr, "protocol"},
    {kSecAuthenticationTypeItemAttr, "authentication-type"},
    {kSecDescriptionItemAttr, "description"}, {kSecCommentItemAttr, "comment"},
};
constexpr AttributeName kGenericAttributes[] = {
    {kSecServiceItemAttr, "service"},
    {kSecAccountItemAttr, "account"},
    {kSecDescriptionItemAttr, "description"},
    {kSecCommentItemAttr, "comment"},
};

// SECRET_SCHEMA_NONE makes the schema name part of the match, so a search never returns items
// another program stored under a different schema, and changing the name would orphan existing
// items. Every value is text, the port too, which lets an absent attribute be stored as an empty
// string. The null name ends the list.
const SecretSchema kInternetSchema = {
    "com.orvane.Quillet.InternetPassword",
    SECRET_SCHEMA_NONE,
    {
        {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"security-domain", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"path", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"port", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"protocol", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"authentication-type", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"description", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"comment", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const SecretSchema kGenericSchema = {
    "com.orvane.Quillet.GenericPassword",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"description", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"comment", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Null marks a class this store does not keep. Find and Remove turn that into errSecItemNotFound,
// Store into errSecUnimplemented.
const SecretSchema* SchemaFor(SecItemClass itemClass) {
    if (itemClass == kSecInternetPasswordItemClass)
        return &kInternetSchema;
    if (itemClass == kSecGenericPasswordItemClass)
        return &kGenericSchema;
    return nullptr;
}

// N is deduced from the array, so the tables of nine and four entries both become plain pointer
// pairs without a length kept by hand.
template <size_t N> const AttributeName* Begin(const AttributeName (&table)[N]) { return table; }
template <size_t N> const AttributeName* End(const AttributeName (&table)[N]) { return table + N; }

// A half-open range: end points one past the last entry and must not be read.
struct NameTable {
    const AttributeName* begin;
    const AttributeName* end;
};

// Every class but the internet one gets the generic table, so this is no check of the class;
// SchemaFor does that.
NameTable NamesFor(SecItemClass itemClass) {
    if (itemClass == kSecInternetPasswordItemClass)
        return {Begin(kInternetAttributes), End(kInternetAttributes)};
    return {Begin(kGenericAttributes), End(kGenericAttributes)};
}

// Owners of GLib objects.
struct HashTable {
    // The table owns its keys and values and frees both with g_free, so whatever goes in must come
    // from GLib's allocator. Pass this struct by pointer, as the Fill functions do: a copy would
    // drop the same reference twice.
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    ~HashTable() { g_hash_table_unref(table); }
    void Set(const char* name, const std::string& value) {
        // Both texts are duplicated because the table frees them. Setting a name again replaces
        // its earlier value.
        g_hash_table_insert(table, g_strdup(name), g_strdup(value.c_str()));
    }
};

// Receives a GError through &error.error and frees it at the end of the scope. Use a fresh one for
// each call, since GLib expects the pointer to be null on entry.
struct Error {
    GError* error = nullptr;
    ~Error() {
        if (error)
            g_error_free(error);
    }
    // No error means success, so a caller that must tell "nothing matched" from "done" looks at
    // the call's own result as well. A dismissed prompt and a locked keyring keep their own codes;
    // any other failure becomes errSecNotAvailable.
    OSStatus Status() const {
        if (!error)
            return errSecSuccess;
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            return errSecUserCanceled;
        if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
            return errSecInteractionNotAllowed;
        return errSecNotAvailable;
    }
};

// The query: only the attributes given.
void FillQuery(SecItemClass itemClass, const std::map<SecKeychainAttrType, std::string>& query, HashTable* out) {
    // Tags the class has no name for are dropped. A generic query with account "alice" and a label
    // searches for account=alice alone.
    const NameTable names = NamesFor(itemClass);
    for (const auto& [tag, value] : query)
        for (const AttributeName* n = names.begin; n != names.end; ++n)
            if (n->tag == tag)
                out->Set(n->name, value);
}

// The item's whole attribute set.
void FillAll(const Record& record, HashTable* out) {
    const NameTable names = NamesFor(record.itemClass);
    for (const AttributeName* n = names.begin; n != names.end; ++n) {
        auto found = record.attributes.find(n->tag);
        // Missing attributes are written as empty texts instead of being skipped. FillIdentity
        // relies on this: its search for an empty port can match only if the item was stored with
        // port="".
        out->Set(n->name, found == record.attributes.end() ? std::string() : found->second);
    }
}

// Names an item by its identity tags alone, with empty text for those the record lacks. Leaving an
// absent one out would widen the match: a record without a port would then also match the same
// server and account with a port set.
void FillIdentity(const Record& record, HashTable* out) {
    std::map<SecKeychainAttrType, std::string> identity;
    for (SecKeychainAttrType tag : Record::IdentityTags(record.itemClass)) {
        auto found = record.attributes.find(tag);
        identity[tag] = found == record.attributes.end() ? std::string() : found->second;
    }
    FillQuery(record.itemClass, identity, out);
}

std::string LabelFor(const Record& record) {
    auto label = record.attributes.find(kSecLabelItemAttr);
    if (label != record.attributes.end() && !label->second.empty())
        return label->second;
    auto text = [&](SecKeychainAttrType tag) {
        auto found = record.attributes.find(tag);
        return found == record.attributes.end() ? std::string() : found->second;
    };
    if (record.itemClass == kSecInternetPasswordItemClass)
        return text(kSecAccountItemAttr) + "@" + text(kSecServerItemAttr);
    return text(kSecServiceItemAttr);
}

// A non-empty address is accepted as it is, without trying to connect. Otherwise XDG_RUNTIME_DIR
// decides: with /run/user/1000, /run/user/1000/bus must exist and be a socket.
bool SessionBusConfigured() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat info;
    const std::string bus = std::string(runtime) + "/bus";
    return stat(bus.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

class SecretServiceStore : public Backend {
public:
    OSStatus Find(SecItemClass itemClass, const std::map<SecKeychainAttrType, std::string>& query,
                  Record* found) override {
        const SecretSchema* schema = SchemaFor(itemClass);
        if (!schema)
            return errSecItemNotFound;
        if (OSStatus status = Reach(); status != errSecSuccess)
            return status;
        HashTable attributes;
        FillQuery(itemClass, query, &attributes);
        Error error;
        // Without SECRET_SEARCH_ALL the search stops at the first match, so the list holds at most
        // one item. The unlock flag may put a prompt before the user and block until it is
        // answered; the secret is loaded along with the item.
        GList* items = secret_password_searchv_sync(
            schema, attributes.table,
            static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
            &error.error);
        // An empty list is also what a failed search gives, so the error has to be looked at
        // before the list.
        if (error.error)
            return error.Status();
        if (!items)
            return errSecItemNotFound;
        auto* item = static_cast<SecretRetrievable*>(items->data);
        // The list holds the reference to the item, so the record is read before the list is
        // freed. ReadItem leaves *found untouched unless it succeeds.
        const OSStatus status = ReadItem(itemClass, item, found);
        g_list_free_full(items, g_object_unref);
        return status;
    }

    OSStatus Add(const Record& record) override {
        Record existing;
        std::map<SecKeychainAttrType, std::string> identity;
        for (SecKeychainAttrType tag : Record::IdentityTags(record.itemClass)) {
            auto found = record.attributes.find(tag);
            identity[tag] = found == record.attributes.end() ? std::string() : found->second;
        }
        // The search uses the identity alone, so an item that differs just in other attributes
        // still counts as a duplicate. Any failure other than "not found" is handed back without
        // storing, as it leaves open whether the item exists.
        const OSStatus lookup = Find(record.itemClass, identity, &existing);
        if (lookup == errSecSuccess)
            return errSecDuplicateItem;
        if (lookup != errSecItemNotFound)
            return lookup;
        return Store(record);
    }

    OSStatus Update(const Record& existing, const Record& updated) override {
        if (OSStatus status = Reach(); status != errSecSuccess)
            return status;
        // The new item is stored before the old one is cleared, so a failed store leaves the old
        // item in place.
        OSStatus status = Store(updated);
        if (status != errSecSuccess)
            return status;
        HashTable before, after;
        FillAll(existing, &before);
        FillAll(updated, &after);
        // Storing with an unchanged attribute set replaces the item in the keyring, and clearing
        // afterwards would delete what was just saved. So the two sets are compared: a new secret
        // or label alone leaves them equal, while account "alice" changed to "bob" makes a second
        // item and the first must go.
        bool same = g_hash_table_size(before.table) == g_hash_table_size(after.table);
        GHashTableIter iter;
        gpointer key, value;
        g_hash_table_iter_init(&iter, before.table);
        while (same && g_hash_table_iter_next(&iter, &key, &value)) {
            auto* other = static_cast<const char*>(g_hash_table_lookup(after.table, key));
            same = other && g_str_equal(other, value);
        }
        if (same)
            return errSecSuccess;  // stored over the same item
        Error error;
        // The whole old attribute set is given, so the item just stored, which differs in at least
        // one attribute, is not matched.
        secret_password_clearv_sync(SchemaFor(existing.itemClass), before.table, nullptr, &error.error);
        return error.Status();
    }

    OSStatus Remove(const Record& existing) override {
        const SecretSchema* schema = SchemaFor(existing.itemClass);
        if (!schema)
            return errSecItemNotFound;
        if (OSStatus status = Reach(); status != errSecSuccess)
            return status;
        HashTable attributes;
        FillIdentity(existing, &attributes);
        Error error;
        const gboolean removed = secret_password_clearv_sync(schema, attributes.table, nullptr, &error.error);
        if (error.error)
            return error.Status();
        // The call returns false without an error when nothing matched, which is reported as not
        // found.
        return removed ? errSecSuccess : errSecItemNotFound;
    }

private:
    // Whether the Secret Service can be asked (kept once it could).
    OSStatus Reach() {
        // The lock covers fService and fReported, and is held while connecting, so simultaneous
        // first callers wait for one attempt.
        std::lock_guard lock(fMutex);
        if (fService)
            return errSecSuccess;
        if (!SessionBusConfigured())
            return errSecNotAvailable;
        Error error;
        // A failure is not remembered: the next call tries again, so a service started later is
        // picked up. The message on stderr appears once per store.
        fService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error.error);
        if (!fService) {
            if (!std::exchange(fReported, true))
                std::fprintf(stderr, "quillet: the Secret Service cannot be reached (%s)\n",
                         error.error ? error.error->message : "no service");
            return errSecNotAvailable;
        }
        return errSecSuccess;
    }

    OSStatus Store(const Record& record) {
        const SecretSchema* schema = SchemaFor(record.itemClass);
        if (!schema)
            return errSecUnimplemented;
        if (OSStatus status = Reach(); status != errSecSuccess)
            return status;
        HashTable attributes;
        FillAll(record, &attributes);
        // The length is passed explicitly and the binary store call is used, so a secret with zero
        // bytes inside is kept whole.
        SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(record.secret.data()),
                                              static_cast<gssize>(record.secret.size()), "application/octet-stream");
        Error error;
        secret_password_storev_binary_sync(schema, attributes.table, SECRET_COLLECTION_DEFAULT,
                                           LabelFor(record).c_str(), value, nullptr, &error.error);
        secret_value_unref(value);
        return error.Status();
    }

    static OSStatus ReadItem(SecItemClass itemClass, SecretRetrievable* item, Record* out) {
        Record record;
        record.itemClass = itemClass;
        GHashTable* attributes = secret_retrievable_get_attributes(item);
        const NameTable names = NamesFor(itemClass);
        // An attribute the item lacks stays out of the record, while one stored as empty text
        // comes back as an empty entry.
        for (const AttributeName* n = names.begin; n != names.end; ++n)
            if (auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, n->name)))
                record.attributes[n->tag] = value;
        g_hash_table_unref(attributes);
        if (gchar* label = secret_retrievable_get_label(item)) {
            record.attributes[kSecLabelItemAttr] = label;
            g_free(label);
        }
        Error error;
        SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &error.error);
        if (!value)
            return error.error ? error.Status() : errSecItemNotFound;
        gsize length = 0;
        // The bytes belong to value, so the secret is taken before value is released.
        const gchar* bytes = secret_value_get(value, &length);
        record.secret = SecretBytes(bytes, length);
        secret_value_unref(value);
        *out = std::move(record);
        return errSecSuccess;
    }

    std::mutex fMutex;
    // Not handed to the password calls; being non-null records that the service was reached once.
    SecretService* fService = nullptr;
    bool fReported = false;
};

}  // namespace

Backend& SecretServiceBackend() {
    // Made on the first call and shared by all callers, so the reached service and the reported
    // flag hold for the whole process.
    static SecretServiceStore store;
    return store;
}

}  // namespace platform::keychain
