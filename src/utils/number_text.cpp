/*
 * Reads text into finite doubles and writes doubles back as the shortest text that reads back to
 * the same value, marking whole numbers with ".0".
 */
#include "utils/number_text.h"

#include <QLocale>

#include <cmath>

namespace qb {

std::optional<double> parseFiniteNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString shortestNumberText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // For example, 3.0 prints "3" and becomes "3.0", while 1e+20 keeps its exponent; "inf" and
    // "nan" get nothing appended.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace qb
