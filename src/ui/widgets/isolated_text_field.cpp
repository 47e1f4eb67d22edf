#include "ui/widgets/isolated_text_field.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/exact_text.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qb {

LeaveCommitField::LeaveCommitField(std::function<void(const QString&)> onCommit, QWidget* parent)
    : QWidget(parent), m_onCommit(std::move(onCommit))
{}

LeaveCommitField::~LeaveCommitField()
{
    // Nothing is stored when the field ends.
    m_ending = true;
    qApp->removeEventFilter(this);
}

QWidget* LeaveCommitField::makeEditor(const QString& hint, std::optional<int> height)
{
    const QString style =
        QStringLiteral("background: %1; border: 1px solid %2; border-radius: 4px; padding: 3px;")
            .arg(themeColor(ColorRole::surface).name(), themeColor(ColorRole::fieldBorder).name());
    QWidget* editor = nullptr;
    if (!height) {
        m_line = newTextLine(QString(), this);
        m_line->setPlaceholderText(hint);
        editor = m_line;
    } else {
        m_lines = new QPlainTextEdit(this);
        m_lines->setTabChangesFocus(true);
        m_lines->setPlaceholderText(hint);
        m_lines->setFixedHeight(*height);
        editor = m_lines;
    }
    editor->setObjectName(QStringLiteral("fieldEditor"));
    editor->setFont(pixelFont(12));
    editor->setStyleSheet(style);
    editor->installEventFilter(this);
    qApp->installEventFilter(this);
    return editor;
}

int LeaveCommitField::linesHeight(int lines)
{
    return QFontMetrics(pixelFont(12)).lineSpacing() * lines + 12;
}

QWidget* LeaveCommitField::editor() const
{
    return m_line ? static_cast<QWidget*>(m_line) : m_lines;
}

QString LeaveCommitField::text() const
{
    return m_line ? m_line->text() : exactText(*m_lines, m_lastCommittedText);
}

void LeaveCommitField::showCommitted(const QString& text)
{
    m_lastCommittedText = text;
    if (m_line) {
        m_line->setText(text);
    } else {
        m_lines->setPlainText(text);
    }
}

void LeaveCommitField::saveIfChanged()
{
    if (m_ending) {
        return;
    }
    // Exact: a visit that changed nothing stores nothing.
    const QString now = text();
    if (now != m_lastCommittedText) {
        m_lastCommittedText = now;
        if (m_onCommit) {
            m_onCommit(now);
        }
    }
}

bool LeaveCommitField::eventFilter(QObject* watched, QEvent* event)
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

IsolatedButtonTextField::IsolatedButtonTextField(const QString& itemId, const QString& label, int maxLines,
                                                 std::function<void(const QString&)> onCommit,
                                                 QWidget* parent)
    : LeaveCommitField(std::move(onCommit), parent), m_itemId(itemId)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_caption = new QLabel(label, this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setObjectName(QStringLiteral("fieldCaption"));
    m_caption->setFont(pixelFont(11));
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, themeColor(ColorRole::sectionSecondaryText));
    m_caption->setPalette(captionPalette);
    column->addWidget(m_caption);

    column->addWidget(makeEditor({}, maxLines <= 1 ? std::nullopt : std::optional(linesHeight(maxLines))));
    if (m_line) {
        connect(m_line, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
            if (m_line->hasFocus()) {
                m_cursor = now;
            }
        });
    } else {
        connect(m_lines, &QPlainTextEdit::cursorPositionChanged, this, [this] {
            if (m_lines->hasFocus()) {
                m_cursor = m_lines->textCursor().position();
            }
        });
    }
}

void IsolatedButtonTextField::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

void IsolatedButtonTextField::setText(const QString& text)
{
    if (text == committedText()) {
        return;
    }
    // While the user types, what they type wins over a change made elsewhere.
    if (editor()->hasFocus()) {
        return;
    }
    showCommitted(text);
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

IsolatedTextField::IsolatedTextField(const QString& hint, int maxLines, std::optional<int> height,
                                     std::function<void(const QString&)> onSave, QWidget* parent)
    : LeaveCommitField(std::move(onSave), parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!height && maxLines > 1) {
        height = linesHeight(maxLines);
    }
    column->addWidget(makeEditor(hint, height));
}

void IsolatedTextField::setValue(const QString& fieldKey, const QString& text)
{
    if (m_keyed && fieldKey == m_fieldKey) {
        return;
    }
    // Text typed for the value shown before is dropped: it must never reach the new one.
    m_keyed = true;
    m_fieldKey = fieldKey;
    showCommitted(text);
}

} // namespace qb
