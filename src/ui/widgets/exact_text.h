#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace qb {

// Qt's text fields do not give back what they were given: a line cuts its text at 32,767
// characters, and a box of lines returns its text with CR LF and CR as LF, no-break spaces as
// spaces and line separators as LF. These keep a field's text exact.

// A line for user text that holds text of any length.
QLineEdit* newTextLine(const QString& text, QWidget* parent = nullptr);

// What the box holds, given the text it was shown: that text, exactly, while the box holds the
// same; else its text with no-break spaces, line separators and tabs as they stand, and its line
// breaks written the way the shown text wrote them (CR LF, CR or LF).
QString exactText(const QPlainTextEdit& box, const QString& shown);

} // namespace qb
