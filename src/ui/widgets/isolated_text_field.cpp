#include "ui/widgets/isolated_text_field.h"

#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qb {

using namespace side_panel_colors;

IsolatedButtonTextField::IsolatedButtonTextField(const QString& itemId, const QString& label, int maxLines,
                                                 std::function<void(const QString&)> onCommit,
                                                 QWidget* parent)
    : QWidget(parent), m_itemId(itemId), m_onCommit(std::move(onCommit))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_caption = new QLabel(label, this);
    m_caption->setObjectName(QStringLiteral("fieldCaption"));
    m_caption->setFont(pixelFont(11));
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, QColor(kMutedText));
    m_caption->setPalette(captionPalette);
    column->addWidget(m_caption);

    const QString style =
        QStringLiteral("background: %1; border: 1px solid %2; border-radius: 4px; padding: 3px;")
            .arg(QColor(kFieldBackground).name(), QColor(kFieldBorder).name());
    QWidget* editor = nullptr;
    if (maxLines <= 1) {
        m_line = new QLineEdit(this);
        connect(m_line, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
            if (m_line->hasFocus()) {
                m_cursor = now;
            }
        });
        editor = m_line;
    } else {
        m_lines = new QPlainTextEdit(this);
        m_lines->setTabChangesFocus(true);
        const int lineHeight = QFontMetrics(pixelFont(12)).lineSpacing();
        m_lines->setFixedHeight(lineHeight * maxLines + 12);
        connect(m_lines, &QPlainTextEdit::cursorPositionChanged, this, [this] {
            if (m_lines->hasFocus()) {
                m_cursor = m_lines->textCursor().position();
            }
        });
        editor = m_lines;
    }
    editor->setObjectName(QStringLiteral("fieldEditor"));
    editor->setFont(pixelFont(12));
    editor->setStyleSheet(style);
    editor->installEventFilter(this);
    column->addWidget(editor);
    qApp->installEventFilter(this);
}

IsolatedButtonTextField::~IsolatedButtonTextField()
{
    // Nothing is stored when the field ends.
    m_ending = true;
    qApp->removeEventFilter(this);
}

QWidget* IsolatedButtonTextField::editor() const
{
    return m_line ? static_cast<QWidget*>(m_line) : m_lines;
}

QString IsolatedButtonTextField::text() const
{
    return m_line ? m_line->text() : m_lines->toPlainText();
}

void IsolatedButtonTextField::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

bool IsolatedButtonTextField::hasEditorFocus() const
{
    return editor()->hasFocus();
}

void IsolatedButtonTextField::setText(const QString& text)
{
    if (text == m_lastCommittedText) {
        return;
    }
    // While the user types, what they type wins over a change made elsewhere.
    if (hasEditorFocus()) {
        return;
    }
    m_lastCommittedText = text;
    if (m_line) {
        m_line->setText(text);
    } else {
        m_lines->setPlainText(text);
    }
}

void IsolatedButtonTextField::setCursorPosition(int position)
{
    m_cursor = position;
    if (m_line) {
        m_line->setCursorPosition(position);
    } else {
        QTextCursor cursor = m_lines->textCursor();
        cursor.setPosition(std::clamp(position, 0, static_cast<int>(m_lines->toPlainText().size())));
        m_lines->setTextCursor(cursor);
    }
}

void IsolatedButtonTextField::saveIfChanged()
{
    if (m_ending) {
        return;
    }
    const QString now = text();
    if (now != m_lastCommittedText) {
        m_lastCommittedText = now;
        if (m_onCommit) {
            m_onCommit(now);
        }
    }
}

bool IsolatedButtonTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor() && event->type() == QEvent::FocusOut) {
        saveIfChanged();
    } else if (event->type() == QEvent::MouseButtonPress && hasEditorFocus()) {
        // A press outside the field ends the typing before the press itself is handled.
        auto* target = qobject_cast<QWidget*>(watched);
        QWidget* edit = editor();
        if (target && target != edit && !edit->isAncestorOf(target) && target->window() == window()) {
            edit->clearFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qb

namespace qb {

using namespace side_panel_colors;

IsolatedTextField::IsolatedTextField(const QString& hint, int maxLines, std::optional<int> height,
                                     std::function<void(const QString&)> onSave, QWidget* parent)
    : QWidget(parent), m_onSave(std::move(onSave))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const QString style =
        QStringLiteral("background: %1; border: 1px solid %2; border-radius: 4px; padding: 3px;")
            .arg(QColor(kFieldBackground).name(), QColor(kFieldBorder).name());
    QWidget* editor = nullptr;
    if (!height && maxLines <= 1) {
        m_line = new QLineEdit(this);
        m_line->setPlaceholderText(hint);
        editor = m_line;
    } else {
        m_lines = new QPlainTextEdit(this);
        m_lines->setTabChangesFocus(true);
        m_lines->setPlaceholderText(hint);
        const int lineHeight = QFontMetrics(pixelFont(12)).lineSpacing();
        m_lines->setFixedHeight(height ? *height : lineHeight * maxLines + 12);
        editor = m_lines;
    }
    editor->setObjectName(QStringLiteral("fieldEditor"));
    editor->setFont(pixelFont(12));
    editor->setStyleSheet(style);
    editor->installEventFilter(this);
    column->addWidget(editor);
    qApp->installEventFilter(this);
}

IsolatedTextField::~IsolatedTextField()
{
    // Nothing is stored when the field ends.
    m_ending = true;
    qApp->removeEventFilter(this);
}

QWidget* IsolatedTextField::editor() const
{
    return m_line ? static_cast<QWidget*>(m_line) : m_lines;
}

QString IsolatedTextField::text() const
{
    return m_line ? m_line->text() : m_lines->toPlainText();
}

void IsolatedTextField::setValue(const QString& fieldKey, const QString& text)
{
    if (m_keyed && fieldKey == m_fieldKey) {
        return;
    }
    // Text typed for the value shown before is dropped: it must never reach the new one.
    m_keyed = true;
    m_fieldKey = fieldKey;
    m_lastCommittedText = text;
    if (m_line) {
        m_line->setText(text);
    } else {
        m_lines->setPlainText(text);
    }
}

void IsolatedTextField::saveIfChanged()
{
    if (m_ending) {
        return;
    }
    const QString now = text();
    if (now != m_lastCommittedText) {
        m_lastCommittedText = now;
        if (m_onSave) {
            m_onSave(now);
        }
    }
}

bool IsolatedTextField::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* edit = editor();
    if (watched == edit && event->type() == QEvent::FocusOut) {
        saveIfChanged();
    } else if (event->type() == QEvent::MouseButtonPress && edit->hasFocus()) {
        // A press outside the field ends the typing before the press itself is handled.
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target != edit && !edit->isAncestorOf(target) && target->window() == window()) {
            edit->clearFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qb
