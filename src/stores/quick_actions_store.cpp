/*
 * Keeps the six quick-action slots and their per-slot texts in memory and mirrors them to the
 * preference store: the slot kinds go as one JSON array under a single key, and each text goes
 * under its own per-slot key. The constructor loads both when it is given a preference store.
 * updateAction and setCustomText build a new state, run the store write through write, and take
 * the new state only when that write did not throw. A failed write goes to refuseChange with its
 * reason, so the observed state keeps matching what is stored. Without a preference store every
 * write counts as taken and changes live only in memory.
 */
#include "stores/quick_actions_store.h"

#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "utils/async.h"
#include "utils/file_io.h"
#include "utils/json.h"
#include "utils/log.h"

namespace qb {

namespace {

bool validSlot(int slot)
{
    // Accepts 0 to kSlotCount - 1, so with six slots both -1 and 6 are rejected and callers can
    // index actions directly.
    return slot >= 0 && slot < QuickActionsState::kSlotCount;
}

} // namespace

QuickActionsState QuickActionsState::defaults()
{
    using Q = QuickActionType;
    // Slot 5 starts as none, and no slot has a custom text until one is set.
    return {{Q::newLine, Q::date, Q::time, Q::tab, Q::undo, Q::none}, {}};
}

QuickActionsStore& QuickActionsStore::instance()
{
    // A preference store that throws when opened is logged and becomes null, so the store still
    // exists and works in memory only; the function-local static runs this once, on first call.
    static QuickActionsStore store(tryLogged(lcStores, "Error loading quick actions: ", [] {
                                       return PreferenceStore::instance();
                                   }).value_or(nullptr));
    return store;
}

QuickActionsStore::QuickActionsStore(std::shared_ptr<PreferenceStore> store)
    : ObservableStore<QuickActionsState>(QuickActionsState::defaults()), m_store(std::move(store))
{
    // Without a preference store the state stays at the defaults passed to the base class.
    if (m_store) {
        load(*m_store);
    }
}

QString QuickActionsStore::encodeActions(const QList<QuickActionType>& actions)
{
    json::Json list = json::Json::array();
    // Names are written in the given order and length; decodeActions is what brings the result
    // back to six slots.
    for (QuickActionType kind : actions) {
        list.push_back(json::toStd(QuickActionTypeX::name(kind)));
    }
    return json::toQt(list.dump());
}

QList<QuickActionType> QuickActionsStore::decodeActions(const QString& stored)
{
    QList<QuickActionType> actions;
    try {
        // Any parse error lands in the catch below and gives the defaults for all six slots.
        const json::Json value = json::parse(stored.toUtf8());
        if (!value.is_array()) {
            return QuickActionsState::defaults().actions;
        }
        for (const json::Json& name : value) {
            // One non-text element rejects the whole list, not just its slot.
            if (!name.is_string()) {
                return QuickActionsState::defaults().actions;
            }
            // Elements past the sixth are dropped but still checked, so a non-text eighth element
            // still makes the whole value fall back to the defaults.
            if (actions.size() < QuickActionsState::kSlotCount) {
                actions.append(QuickActionTypeX::fromJson(json::toQt(name.get<std::string>())));
            }
        }
    } catch (const std::exception&) {
        return QuickActionsState::defaults().actions;
    }
    // A short list such as ["date"] becomes date followed by five none.
    while (actions.size() < QuickActionsState::kSlotCount) {
        actions.append(QuickActionType::none);
    }
    return actions;
}

void QuickActionsStore::load(const PreferenceStore& store)
{
    // Starts from the defaults so a missing or unreadable slot list keeps the default kinds.
    QuickActionsState next = QuickActionsState::defaults();
    // A read error on the slot list is logged and leaves the default kinds, and the texts below
    // are still read.
    tryLogged(lcStores, "Error loading quick actions: ", [&] {
        if (const std::optional<QString> stored = store.stringValue(PreferenceKeys::quickActions)) {
            next.actions = decodeActions(*stored);
        }
    });
    // Each slot's text is read in its own tryLogged, so one unreadable key does not lose the
    // others.
    for (int slot = 0; slot < QuickActionsState::kSlotCount; ++slot) {
        // A value of another type than text was not written by us: the slot has no text.
        const std::optional<QString> text =
            tryLogged(lcStores, "Error loading a quick action's text: ", [&] {
                return store.stringValue(PreferenceKeys::quickActionCustomText(slot));
            }).value_or(std::nullopt);
        // Empty stored texts are skipped, keeping customTexts to non-empty texts only.
        if (text && !text->isEmpty()) {
            next.customTexts.insert(slot, *text);
        }
    }
    setState(std::move(next));
}

bool QuickActionsStore::updateAction(int slot, QuickActionType kind)
{
    if (!validSlot(slot)) {
        return false;
    }
    // Works on a copy so the current state is untouched until the write has succeeded.
    QuickActionsState next = state();
    next.actions[slot] = kind;
    // The whole six-slot list is encoded and written, not just the changed slot, because all slots
    // share one key.
    const QString encoded = encodeActions(next.actions);
    if (write("Error saving quick actions: ",
              [&](PreferenceStore& store) { store.setString(PreferenceKeys::quickActions, encoded); })) {
        setState(std::move(next));
        return true;
    }
    return false;
}

bool QuickActionsStore::write(const char* context, const std::function<void(PreferenceStore&)>& body)
{
    // With no preference store there is nothing to write, and the change is taken in memory only.
    if (!m_store) {
        return true;
    }
    try {
        body(*m_store);
    } catch (...) {
        // The slot keeps what is stored; the bar and the picker show it again.
        logError(lcStores, context, std::current_exception());
        refuseChange(fileio::failureReason(std::current_exception()));
        return false;
    }
    return true;
}

QString QuickActionsStore::getCustomText(int slot) const
{
    // A slot with no text, including any index outside 0 to 5, gives an empty string.
    return state().customTexts.value(slot);
}

bool QuickActionsStore::setCustomText(int slot, const QString& text)
{
    if (!validSlot(slot)) {
        return false;
    }
    QuickActionsState next = state();
    // An empty text removes both the map entry and the stored key, matching load, which skips
    // empty texts.
    if (text.isEmpty()) {
        next.customTexts.remove(slot);
    } else {
        next.customTexts.insert(slot, text);
    }
    const bool written = write("Error saving a quick action's text: ", [&](PreferenceStore& store) {
        const QString key = PreferenceKeys::quickActionCustomText(slot);
        if (text.isEmpty()) {
            store.remove(key);
        } else {
            store.setString(key, text);
        }
    });
    // On a failed write the state is left as it was.
    if (written) {
        setState(std::move(next));
    }
    return written;
}

} // namespace qb
