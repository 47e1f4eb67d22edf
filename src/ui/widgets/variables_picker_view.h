#pragma once

#include "variables_system/variables_system.h"

#include <QFuture>
#include <QWidget>

#include <functional>

class QToolButton;

namespace qb {

// The "Insert Variable" list: every documented variable with its description; a variable opens to
// show its examples, and a click on one hands the example's text to onPick.
class VariablesPickerView : public QWidget
{
    Q_OBJECT
public:
    explicit VariablesPickerView(const std::function<void(const QString&)>& onPick,
                                 QWidget* parent = nullptr);

    // A modal dialog holding the view; a pick calls pick and then closes it. Finishes when the
    // dialog has closed.
    static QFuture<void> show(QWidget* context, const std::function<void(const QString&)>& pick);

Q_SIGNALS:
    void doneClicked();
};

// One variable: its name and description, and its examples while open.
class VariableRow : public QWidget
{
    Q_OBJECT
public:
    VariableRow(const VariableDocumentation& documentation, const std::function<void(const QString&)>& onPick,
                QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void toggle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded = false;
    QToolButton* m_line;
    QWidget* m_examples;
};

} // namespace qb
