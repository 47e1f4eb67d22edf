#include "ui/widgets/exact_text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <limits>

namespace qb {

namespace {

QString withLineFeeds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

QLineEdit* newTextLine(const QString& text, QWidget* parent)
{
    auto* line = new QLineEdit(parent);
    // Before the text: the default limit would cut it as it is set.
    line->setMaxLength(std::numeric_limits<int>::max());
    line->setText(text);
    return line;
}

QString exactText(const QPlainTextEdit& box, const QString& shown)
{
    // The raw text keeps no-break spaces and line separators; its blocks end in paragraph
    // separators, where the box was given a line break of any kind.
    QString text = box.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (text == withLineFeeds(shown)) {
        return shown;
    }
    if (shown.contains(QLatin1String("\r\n"))) {
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    } else if (shown.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    }
    return text;
}

} // namespace qb
