#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qb {

// What both kinds of field below share: one editor, a line or a box of lines, whose text is stored
// only when the user leaves it, and only when it changed. A press anywhere outside the field takes
// the focus from it first, so the text is stored before that press acts.
class LeaveCommitField : public QWidget
{
    Q_OBJECT
public:
    ~LeaveCommitField() override;

    QString text() const;
    QWidget* editor() const;

protected:
    LeaveCommitField(std::function<void(const QString&)> onCommit, QWidget* parent);

    // Makes the editor (not yet in a layout): a line without a height, else a box that high.
    QWidget* makeEditor(const QString& hint, std::optional<int> height);
    // The height of a box of that many lines.
    static int linesHeight(int lines);
    // Shows text as the stored text, so that leaving the field unchanged stores nothing.
    void showCommitted(const QString& text);
    const QString& committedText() const { return m_lastCommittedText; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_lines = nullptr;

private:
    void saveIfChanged();

    std::function<void(const QString&)> m_onCommit;
    QString m_lastCommittedText;
    bool m_ending = false;
};

// A text field that stores its text only when the user leaves it, and only when it changed. A
// press anywhere outside the field takes the focus from it first, so the text is stored before that
// press can change what the field belongs to. Each field serves one item for its whole life.
class IsolatedButtonTextField : public LeaveCommitField
{
    Q_OBJECT
public:
    IsolatedButtonTextField(const QString& itemId, const QString& label, int maxLines,
                            std::function<void(const QString&)> onCommit, QWidget* parent = nullptr);

    const QString& itemId() const { return m_itemId; }
    // The item's current text: shown unless the user is typing in the field.
    void setText(const QString& text);
    void setCaption(const QString& caption);
    // Where the cursor was last while the user typed; -1 when the field never had the focus.
    int lastCursorPosition() const { return m_cursor; }
    void setCursorPosition(int position);

private:
    QString m_itemId;
    QLabel* m_caption;
    int m_cursor = -1;
};

// A text field of the interactive-panel sections: it stores its text only when the user leaves it,
// and only when it changed. The key names the stored value it edits: given another key, it shows
// that value's text; given the same key again, it keeps what it shows, so a redraw never overwrites
// what the user typed. A press anywhere outside the field takes the focus from it first, so the text
// is stored before that press acts.
class IsolatedTextField : public LeaveCommitField
{
    Q_OBJECT
public:
    // With a height the field is a box of that height; without, maxLines lines high.
    IsolatedTextField(const QString& hint, int maxLines, std::optional<int> height,
                      std::function<void(const QString&)> onSave, QWidget* parent = nullptr);

    void setValue(const QString& fieldKey, const QString& text);
    const QString& fieldKey() const { return m_fieldKey; }

private:
    QString m_fieldKey;
    bool m_keyed = false;
};

} // namespace qb
