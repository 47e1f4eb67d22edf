#pragma once

#include "models/interactive_panel_spec.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace qb {

// Asks for an image for a finding and gives the path it is to be stored under, or nothing when the
// user cancelled or the image could not be taken.
using ChooseImage = std::function<std::optional<QString>(const QString& title)>;

// Edits one finding. It never changes the finding it was given: after every change it builds a
// complete new finding from its own fields and reports it. It keeps what every input kind needs
// side by side, so switching the kind and back brings the earlier data back; only the chosen kind
// reaches the finding it reports.
class FindingEditorForm : public QWidget
{
    Q_OBJECT
public:
    enum class InputKind
    {
        sideSelect,
        gradedBySide,
        yesNo,
        numeric,
    };

    FindingEditorForm(const InteractiveFinding& finding,
                      std::function<void(const InteractiveFinding&)> onChanged, ChooseImage chooseImage,
                      QWidget* parent = nullptr);

    // The finding as the form's fields now give it.
    InteractiveFinding current() const;

    // Reading a number the way the fields do: surrounding spaces ignored, finite values only.
    static std::optional<qint64> readWholeNumber(const QString& text);
    static std::optional<double> readDecimalNumber(const QString& text);
    // The shortest form that reads back to the same number, a whole number with ".0".
    static QString writeDecimal(double value);

private:
    struct GradedRow
    {
        QString key;
        GradedResponseInfo info;
    };

    QWidget* buildTestCard();
    QWidget* buildInputCard();
    QWidget* buildCategoriesCard();
    QWidget* buildGradedCard();
    QWidget* buildRationaleCard();
    QWidget* buildDisplayCard();
    void rebuildInputRows();
    void rebuildImplicationRows();
    void rebuildGradedRows();
    void emitChanged();

    const InteractiveFinding m_finding;
    std::function<void(const InteractiveFinding&)> m_onChanged;
    ChooseImage m_chooseImage;

    QLineEdit* m_testName = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_category = nullptr;
    QPlainTextEdit* m_rationale = nullptr;
    QLineEdit* m_maxAttempts = nullptr;
    QCheckBox* m_critical = nullptr;
    QCheckBox* m_reverse = nullptr;
    QComboBox* m_kindBox = nullptr;
    QVBoxLayout* m_inputRows = nullptr;
    QVBoxLayout* m_implicationRows = nullptr;
    QVBoxLayout* m_gradedRows = nullptr;

    bool m_isCritical = false;
    bool m_reverseScore = false;
    QList<InteractiveImplication> m_implications;
    InputKind m_inputKind = InputKind::sideSelect;
    QString m_maxAttemptsText;
    QList<GradedFailureType> m_failureTypes;
    std::optional<bool> m_failingAnswer;
    QList<NumericThreshold> m_thresholds;
    QList<GradedRow> m_gradedResponseRows;
    std::optional<InteractiveImageSize::Value> m_imageSize;
    std::optional<ImageAspectRatio::Value> m_imageAspectRatio;
};

// "Edit Finding": the form in a scrolling area with Cancel and Save. Only Save gives a result: the
// latest finding the form reported, or the unchanged finding when nothing was changed.
class FindingEditorDialog : public QDialog
{
    Q_OBJECT
public:
    FindingEditorDialog(const InteractiveFinding& finding, ChooseImage chooseImage,
                        QWidget* parent = nullptr);

    const InteractiveFinding& result() const { return m_latest; }
    FindingEditorForm* form() const { return m_form; }

private:
    InteractiveFinding m_latest;
    FindingEditorForm* m_form;
};

} // namespace qb
