#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace qb {

class ColorPickerDialog;
class PanelsStore;

// What the look editors show: the selection and the reference button's look.
struct ButtonLookRecord
{
    QStringList selection;
    QColor fill;
    QColor text;
    bool autoText = true;
    double fontSize = 14;
    double cornerRadius = 8;

    bool operator==(const ButtonLookRecord& other) const = default;
};

// The fill, the text colour with its automatic setting, the font size and the corners of every
// selected button, showing the values of the first selected working button. One undo step per
// gesture; filling the controls never writes.
class ButtonPropertyControls : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDefaultFontSize = 14;
    static constexpr double kDefaultCornerRadius = 8;
    static constexpr int kMinSliderFontSize = 6;
    static constexpr int kMaxSliderFontSize = 48;
    static constexpr int kMaxCornerRadius = 20;

    explicit ButtonPropertyControls(PanelsStore& panels, QWidget* parent = nullptr);

    // The typed size: a finite number within the slider's range, else nothing happens.
    void commitFontSize(const QString& text);
    // The typed size read as a number, surrounding blanks allowed; nothing for anything else.
    static std::optional<double> parseFontSize(const QString& text);
    // The open colour dialog, while one is open.
    ColorPickerDialog* colorDialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ColorTarget
    {
        fill,
        text,
    };

    std::optional<ButtonLookRecord> look() const;
    void refresh();
    void showColorPicker(ColorTarget target);
    void setAuto(bool on);
    void openSizeBox();
    void closeSizeBox(bool commit);
    void setCorners(int value);

    PanelsStore& m_panels;
    bool m_filling = false;
    QPushButton* m_fillSwatch;
    QPushButton* m_textSwatch;
    QCheckBox* m_auto;
    QSlider* m_fontSlider;
    QPushButton* m_decrease;
    QPushButton* m_increase;
    QStackedWidget* m_sizeBox;
    QPushButton* m_sizeShown;
    QLineEdit* m_sizeField;
    QLabel* m_cornersValue;
    QSlider* m_cornersSlider;
    QPointer<ColorPickerDialog> m_dialog;
};

} // namespace qb
