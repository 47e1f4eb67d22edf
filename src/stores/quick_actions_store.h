#pragma once

#include "models/quick_action_type.h"
#include "stores/observable_store.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace qb {

class PreferenceStore;

// The six slots of the quick-actions bar and their custom texts. A custom text belongs to the
// slot, not to the custom kind, so custom1 and custom2 in one slot share it.
struct QuickActionsState
{
    static constexpr int kSlotCount = 6;

    // Exactly six kinds, slot 0 first.
    QList<QuickActionType> actions;
    // Slot index to its text; only non-empty texts are present.
    QMap<int, QString> customTexts;

    static QuickActionsState defaults();
    bool operator==(const QuickActionsState& other) const = default;
};

// Loads the slots from the preference store when it is made and writes each change at once.
class QuickActionsStore : public ObservableStore<QuickActionsState>
{
public:
    // The application-wide store, created on first use.
    static QuickActionsStore& instance();

    // Without a preference store (it could not be opened) changes last until the process ends.
    explicit QuickActionsStore(std::shared_ptr<PreferenceStore> store);

    // Slots outside 0 to 5 are ignored. Each change is written first and then taken; one the disk
    // refuses is logged and reported (onWriteFailed), and the state keeps what is stored.
    // Both give whether the change was taken.
    bool updateAction(int slot, QuickActionType kind);
    QString getCustomText(int slot) const;
    // Stores the text unchanged (callers trim it); an empty text removes the slot's text and key.
    bool setCustomText(int slot, const QString& text);

    // The stored slot list as written: the kinds' names, a JSON array without spaces.
    static QString encodeActions(const QList<QuickActionType>& actions);
    // The six slots a stored value gives: defaults for a value that is not a JSON array of texts,
    // none for an unknown name, padded with none or cut to six.
    static QList<QuickActionType> decodeActions(const QString& stored);

private:
    void load(const PreferenceStore& store);
    // Runs body on the preference store; gives false, reported, when it threw.
    bool write(const char* context, const std::function<void(PreferenceStore&)>& body);

    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace qb
