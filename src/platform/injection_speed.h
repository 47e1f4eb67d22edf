#pragma once

#include <QList>
#include <QString>

namespace qb {

struct InjectionStrategy
{
    int delayMs = 0;
    bool usePaste = false;
    bool operator==(const InjectionStrategy&) const = default;
};

// How text reaches the focused program: pasted, or typed with a delay between characters.
// Stored by its English label.
class InjectionSpeed
{
public:
    // `automatic` is the "Auto" speed (auto is a C++ keyword).
    enum Value
    {
        instant,
        fast,
        typewriter,
        automatic
    };

    static constexpr int fastDelayMs = 10;
    static constexpr int typewriterDelayMs = 50;
    // Texts longer than this many UTF-16 units are pasted at the automatic speed.
    static constexpr int autoPasteThreshold = 20;

    constexpr InjectionSpeed(Value value = automatic) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    QString label() const;
    QString description() const;

    static const QList<InjectionSpeed>& values();
    static InjectionSpeed fromString(const QString& stored);
    static InjectionStrategy strategyForText(InjectionSpeed speed, const QString& text,
                                             double autoTypingSpeedMs);

private:
    Value m_value;
};

// The chosen speed with the automatic speed's delay per character: what a job reads from the
// settings when it starts.
struct OutputPace
{
    InjectionSpeed speed;
    double autoTypingSpeedMs = 0;
};

} // namespace qb
