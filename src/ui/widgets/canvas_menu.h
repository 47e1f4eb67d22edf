#pragma once

#include <QColor>
#include <QFuture>
#include <QMenu>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace qb {

class PanelsStore;
class PanelCanvas;
class WindowModeManager;
struct PanelsState;

// The canvas's right-click menu of quick edits: on the empty canvas it adds, pastes and undoes; on
// a button it edits its text, colour and size, places it elsewhere (view mode), duplicates,
// copies, pastes, undoes and deletes. Every entry that acts on buttons takes its targets from the
// store when it is chosen.
class CanvasMenu : public QObject
{
    Q_OBJECT
public:
    struct Collaborators
    {
        PanelsStore& panels;
        // The custom colour's dialog takes the keyboard focus through them.
        WindowModeManager& windowModes;
        // Notices, the custom colour and the dialog after "Add New Button" only while it exists.
        PanelCanvas* canvas = nullptr;
        // Shows a notice in place of the bar showing.
        std::function<void(const QString&)> toast = {};
        // The edit-button dialog for a button.
        std::function<QFuture<void>(const QString&)> editButton = {};
        // The custom colour's dialog: the colour selected, or none. CustomColorDialog unless replaced.
        std::function<QFuture<std::optional<QColor>>(const QColor& start)> pickColor = {};
    };

    explicit CanvasMenu(Collaborators collaborators, QObject* parent = nullptr);
    ~CanvasMenu() override;

    // Remembers the target (none: the empty canvas) and the position, and opens the menu there.
    void openMenu(const std::optional<QString>& target, QPointF canvasPos);

    // The menu last opened while it exists (tests).
    QMenu* menu() const { return m_menu; }
    std::optional<QString> target() const { return m_target; }
    QPointF position() const { return m_position; }

private:
    void build(QMenu* menu);
    // Enabling from the store's state, while the menu shows.
    void refresh(const PanelsState& state);
    bool targetShown() const;
    // The targets of an entry acting on buttons, or none when the button is gone.
    std::optional<QSet<QString>> takeTargets();
    void toast(const QString& text);

    void addNewButton();
    void paste();
    void editText();
    void setColor(const QString& colorString);
    void chooseCustomColor();
    // Starts from the target's colour and writes the picked one to the targets.
    void customColor(const QString& target, const QSet<QString>& targets);
    void resize(QSizeF size);
    void move();
    void duplicate();
    void copy();
    void remove();

    PanelsStore& m_panels;
    WindowModeManager& m_windowModes;
    QPointer<PanelCanvas> m_canvas;
    std::function<void(const QString&)> m_toast;
    std::function<QFuture<void>(const QString&)> m_editButton;
    std::function<QFuture<std::optional<QColor>>(const QColor&)> m_pickColor;

    std::optional<QString> m_target;
    QPointF m_position;
    QPointer<QMenu> m_menu;
};

} // namespace qb
