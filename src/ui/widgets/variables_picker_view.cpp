/*
 * Builds a picker of template variables: each documented variable from VariablesSystem is a row
 * that expands to clickable examples, and clicking an example hands its text to a pick callback.
 * show wraps the view in a dialog shown without exec, closes it with accept after a pick or reject
 * on Done, and returns a future that finishes when the dialog finishes or is destroyed.
 */
#include "ui/widgets/variables_picker_view.h"

#include "ui/dialogs/outside_click.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/glyphs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

QFont monospaceFont(double pixels, QFont::Weight weight)
{
    // Families in order of preference, with the style hint as a last fallback where none of them
    // is installed.
    QFont font = pixelFont(pixels, weight);
    font.setFamilies(
        {QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeColor(ColorRole::sectionSecondaryText));
    label->setPalette(palette);
    // Transparent to the mouse, so a click on the text reaches the row or button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWordWrap(true);
    return label;
}

// A clickable tile: the example's text, its sample result and an add mark.
class ExampleRow : public QWidget
{
public:
    // A tap calls onTap, which VariableRow sets to hand this example's text to the pick.
    ExampleRow(const QString& example, const QString& result, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("exampleRow"));
        setProperty("example", example);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        // Inset 28 on the left so examples sit indented under their variable's line, whose inset
        // is 12.
        row->setContentsMargins(28, 4, 12, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* code = new QLabel(example, this);
        code->setTextFormat(Qt::PlainText);
        code->setFont(monospaceFont(12, QFont::Normal));
        code->setAttribute(Qt::WA_TransparentForMouseEvents);
        code->setTextFormat(Qt::PlainText);
        texts->addWidget(code);
        texts->addWidget(mutedLabel(QStringLiteral("→ ") + result, this));
        row->addLayout(texts, 1);
        auto* add = new QLabel(this);
        add->setPixmap(
            glyphIcon(Glyph::addCircle, themeColor(ColorRole::inspectorAccent), 22).pixmap(22, 22));
        add->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(add);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release, and only inside the row, so a press dragged off the row picks nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

VariableRow::VariableRow(const VariableDocumentation& documentation,
                         const std::function<void(const QString&)>& onPick, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("variableRow"));
    setProperty("variable", documentation.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The whole line is one tool button; its labels ignore the mouse, so a click anywhere on it
    // toggles the row.
    m_line = new QToolButton(this);
    m_line->setObjectName(QStringLiteral("variableLine"));
    m_line->setAutoRaise(true);
    m_line->setCursor(Qt::PointingHandCursor);
    m_line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* lineLayout = new QHBoxLayout(m_line);
    lineLayout->setContentsMargins(12, 6, 12, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // Shown in double braces: a variable named date shows as {{date}}.
    auto* name = new QLabel(QStringLiteral("{{") + documentation.name + QStringLiteral("}}"), m_line);
    name->setTextFormat(Qt::PlainText);
    name->setFont(monospaceFont(13, QFont::DemiBold));
    name->setTextFormat(Qt::PlainText);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(mutedLabel(documentation.description, m_line));
    lineLayout->addLayout(texts, 1);
    auto* arrow = new QLabel(m_line);
    arrow->setTextFormat(Qt::PlainText);
    arrow->setObjectName(QStringLiteral("variableArrow"));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineLayout->addWidget(arrow);
    m_line->setMinimumHeight(48);
    column->addWidget(m_line);
    connect(m_line, &QToolButton::clicked, this, &VariableRow::toggle);

    m_examples = new QWidget(this);
    m_examples->setObjectName(QStringLiteral("variableExamples"));
    auto* examples = new QVBoxLayout(m_examples);
    examples->setContentsMargins(0, 0, 0, 6);
    examples->setSpacing(0);
    for (const auto& [example, result] : documentation.examples) {
        // A named copy the lambda can capture; the pick hands over the example's text, not its
        // result.
        const QString text = example;
        examples->addWidget(new ExampleRow(
            example, result, [onPick, text] { onPick(text); }, m_examples));
    }
    // Examples start hidden; toggle shows them.
    m_examples->hide();
    column->addWidget(m_examples);
    arrow->setPixmap(
        glyphIcon(Glyph::chevronDown, themeColor(ColorRole::sectionSecondaryText), 18).pixmap(18, 18));
}

void VariableRow::toggle()
{
    m_expanded = !m_expanded;
    m_examples->setVisible(m_expanded);
    // The arrow is found by its object name; findChild searches all descendants, the line button's
    // children included.
    if (auto* arrow = findChild<QLabel*>(QStringLiteral("variableArrow"))) {
        arrow->setPixmap(glyphIcon(m_expanded ? Glyph::chevronUp : Glyph::chevronDown,
                                   themeColor(ColorRole::sectionSecondaryText), 18)
                             .pixmap(18, 18));
    }
    // Repaints so paintEvent adds or drops the expanded tint.
    update();
}

void VariableRow::paintEvent(QPaintEvent*)
{
    // Collapsed rows paint nothing of their own; expanded ones get the accent at 4% opacity behind
    // their children.
    if (m_expanded) {
        QPainter painter(this);
        QColor tint = themeColor(ColorRole::inspectorAccent);
        tint.setAlphaF(0.04);
        painter.fillRect(rect(), tint);
    }
}

// Lists every variable from VariablesSystem::availableVariables, each row passing onPick on to its
// examples.
VariablesPickerView::VariablesPickerView(const std::function<void(const QString&)>& onPick, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("variablesPicker"));
    setFixedSize(480, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 12, 8);
    auto* title = new QLabel(QStringLiteral("Insert Variable"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(pixelFont(16, QFont::DemiBold));
    header->addWidget(title, 1);
    // Done emits doneClicked; the dialog built by show connects it to reject.
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("variablesDoneButton"));
    done->setFlat(true);
    connect(done, &QPushButton::clicked, this, &VariablesPickerView::doneClicked);
    header->addWidget(done);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // A one-pixel divider goes between rows, never above the first.
    bool first = true;
    for (const VariableDocumentation& documentation : VariablesSystem::availableVariables()) {
        if (!first) {
            auto* divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            divider->setFixedHeight(1);
            divider->setStyleSheet(
                QStringLiteral("background: %1; border: none;").arg(themeColor(ColorRole::hairline).name()));
            rows->addWidget(divider);
        }
        first = false;
        rows->addWidget(new VariableRow(documentation, onPick, list));
    }
    // The stretch keeps rows at the top when they are shorter than the scroll area.
    rows->addStretch();
    scroll->setWidget(list);
    // Stretch 1: the list takes all the height the header leaves.
    column->addWidget(scroll, 1);
}

QFuture<void> VariablesPickerView::show(QWidget* context, const std::function<void(const QString&)>& pick)
{
    // Parented to context and deleted on close, so each call makes and drops its own dialog.
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("variablesPickerDialog"));
    dialog->setWindowTitle(QStringLiteral("Insert Variable"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A click beside the dialog closes it without a pick, as Done and Escape do.
    new OutsideClickCloser(*dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // QPointer turns null once the dialog is deleted, so accept is skipped if the dialog is gone
    // by the time pick returns.
    QPointer<QDialog> guard(dialog);
    auto* view = new VariablesPickerView(
        [guard, pick](const QString& text) {
            // An empty pick function still closes the dialog.
            if (pick) {
                pick(text);
            }
            if (guard) {
                guard->accept();
            }
        },
        dialog);
    // Done ends the dialog with reject, after which finished ends the future.
    connect(view, &VariablesPickerView::doneClicked, dialog, &QDialog::reject);
    layout->addWidget(view);

    // Shared by both connections below, so the promise lives as long as either of them.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Finished fires on accept and reject alike.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise] { promise->finish(); });
    QObject::connect(dialog, &QObject::destroyed, [promise] {
        // A dialog deleted without finishing still ends the future; the check skips finishing
        // twice after a normal close.
        if (!promise->future().isFinished()) {
            promise->finish();
        }
    });
    // Shown without a nested event loop, so the caller waits for nothing inside one.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // The future carries no value: it only tells when the dialog is done, and the picked text goes
    // through pick.
    return promise->future();
}

} // namespace qb
