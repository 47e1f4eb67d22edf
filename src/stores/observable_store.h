#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qb {

// Signals of a store, apart from the template so that moc can see them.
class StoreSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void stateChanged();
    // A change could not be written; the state still holds what is on disk. reason is the
    // system's own text, for the notice bar.
    void writeFailed(const QString& reason);
};

// An observable store: the state is an immutable record replaced whole; watchers are told after
// each replacement. A watcher tied to a QObject is dropped when that object is destroyed.
template <typename State> class ObservableStore
{
public:
    explicit ObservableStore(State initial = State()) : m_state(std::move(initial)) {}
    virtual ~ObservableStore() = default;

    ObservableStore(const ObservableStore&) = delete;
    ObservableStore& operator=(const ObservableStore&) = delete;

    const State& state() const { return m_state; }

    // Calls onChange with the new state after every replacement.
    QMetaObject::Connection watch(QObject* context, std::function<void(const State&)> onChange)
    {
        return QObject::connect(&m_signals, &StoreSignals::stateChanged, context,
                                [this, onChange = std::move(onChange)] { onChange(m_state); });
    }

    // Calls onChange only when the selected part changed (compared with ==).
    template <typename Selector, typename OnChange>
    QMetaObject::Connection select(QObject* context, Selector selector, OnChange onChange)
    {
        using Part = std::decay_t<decltype(selector(std::declval<const State&>()))>;
        auto last = std::make_shared<Part>(selector(m_state));
        return QObject::connect(&m_signals, &StoreSignals::stateChanged, context,
                                [this, selector = std::move(selector), onChange = std::move(onChange), last] {
                                    Part now = selector(m_state);
                                    if (!(now == *last)) {
                                        *last = now;
                                        onChange(*last);
                                    }
                                });
    }

    StoreSignals* signals() { return &m_signals; }

    // Calls onFailure with the system's reason each time a change could not be written.
    QMetaObject::Connection onWriteFailed(QObject* context, std::function<void(const QString&)> onFailure)
    {
        return QObject::connect(&m_signals, &StoreSignals::writeFailed, context, std::move(onFailure));
    }

protected:
    // Tells the watchers that a change was refused by the disk: they show the state again, which
    // still holds what is stored, so a control the user moved goes back to it.
    void refuseChange(const QString& reason)
    {
        Q_EMIT m_signals.stateChanged();
        Q_EMIT m_signals.writeFailed(reason);
    }

    void setState(State next)
    {
        m_state = std::move(next);
        Q_EMIT m_signals.stateChanged();
    }

private:
    State m_state;
    StoreSignals m_signals;
};

} // namespace qb
