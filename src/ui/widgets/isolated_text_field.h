#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qb {

// A text field that stores its text only when the user leaves it, and only when it changed. A
// press anywhere outside the field takes the focus from it first, so the text is stored before that
// press can change what the field belongs to. Each field serves one item for its whole life.
class IsolatedButtonTextField : public QWidget
{
    Q_OBJECT
public:
    IsolatedButtonTextField(const QString& itemId, const QString& label, int maxLines,
                            std::function<void(const QString&)> onCommit, QWidget* parent = nullptr);
    ~IsolatedButtonTextField() override;

    const QString& itemId() const { return m_itemId; }
    // The item's current text: shown unless the user is typing in the field.
    void setText(const QString& text);
    QString text() const;
    void setCaption(const QString& caption);
    // Where the cursor was last while the user typed; -1 when the field never had the focus.
    int lastCursorPosition() const { return m_cursor; }
    void setCursorPosition(int position);
    QWidget* editor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveIfChanged();
    bool hasEditorFocus() const;

    QString m_itemId;
    std::function<void(const QString&)> m_onCommit;
    QString m_lastCommittedText;
    QLabel* m_caption;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_lines = nullptr;
    int m_cursor = -1;
    bool m_ending = false;
};

} // namespace qb

namespace qb {

// A text field of the interactive-panel sections: it stores its text only when the user leaves it,
// and only when it changed. The key names the stored value it edits: given another key, it shows
// that value's text; given the same key again, it keeps what it shows, so a redraw never overwrites
// what the user typed. A press anywhere outside the field takes the focus from it first, so the text
// is stored before that press acts.
class IsolatedTextField : public QWidget
{
    Q_OBJECT
public:
    // With a height the field is a box of that height; without, maxLines lines high.
    IsolatedTextField(const QString& hint, int maxLines, std::optional<int> height,
                      std::function<void(const QString&)> onSave, QWidget* parent = nullptr);
    ~IsolatedTextField() override;

    void setValue(const QString& fieldKey, const QString& text);
    const QString& fieldKey() const { return m_fieldKey; }
    QString text() const;
    QWidget* editor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveIfChanged();

    std::function<void(const QString&)> m_onSave;
    QString m_fieldKey;
    QString m_lastCommittedText;
    bool m_keyed = false;
    bool m_ending = false;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_lines = nullptr;
};

} // namespace qb
