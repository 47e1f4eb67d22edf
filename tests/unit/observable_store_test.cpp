/*
 * Exercises a store derived from qb::ObservableStore: a watcher hears each setState, even one that
 * leaves the state equal, while a selector's callback fires only when its selected part changes,
 * and both stop once their owning QObject is destroyed.
 */
#include "stores/observable_store.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct CounterState
{
    int count = 0;
    QString label;
};

class CounterStore : public qb::ObservableStore<CounterState>
{
public:
    void increment() { setState({state().count + 1, state().label}); }
    void relabel(const QString& label) { setState({state().count, label}); }
};

} // namespace

TEST(ObservableStore, WatchersSeeEveryReplacementAndSelectorsOnlyTheirPart)
{
    CounterStore store;
    QList<int> whole;
    QStringList labels;
    {
        QObject owner;
        store.watch(&owner, [&](const CounterState& s) { whole.append(s.count); });
        store.select(
            &owner, [](const CounterState& s) { return s.label; },
            [&](const QString& label) { labels.append(label); });

        store.increment();
        store.relabel("a");
        store.increment();
        // Same label again: the watcher still gets count 2, but the label selector stays silent.
        store.relabel("a");
        store.relabel("b");
    }
    // The watchers died with their owner.
    store.increment();

    EXPECT_EQ(whole, (QList<int>{1, 1, 2, 2, 2}));
    EXPECT_EQ(labels, (QStringList{"a", "b"}));
    EXPECT_EQ(store.state().count, 3);
}
