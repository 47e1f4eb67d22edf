// Arbitrary bytes as the preference file: opening never crashes, every stored value can be asked
// for as every type (a wrong type is an error, not a crash), and the nesting limit holds exactly.
#include "nesting_check.h"
#include "services/preference_store.h"

#include <cstdint>

namespace {

bool reads(const QByteArray& bytes)
{
    std::shared_ptr<qb::PreferenceStore> store;
    try {
        store = qb::PreferenceStore::fromFileBytes("/nonexistent/preferences.json", bytes);
    } catch (const qb::Error&) {
        return false;
    }
    for (const QString& key : store->keys()) {
        const auto tryRead = [](auto&& read) {
            try {
                (void)read();
            } catch (const qb::Error&) {
            }
        };
        tryRead([&] { return store->stringValue(key); });
        tryRead([&] { return store->doubleValue(key); });
        tryRead([&] { return store->intValue(key); });
        tryRead([&] { return store->boolValue(key); });
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)reads(bytes);
    qb::fuzz::checkNestingLimit(bytes, R"({"later":)", "}", reads);
    return 0;
}
