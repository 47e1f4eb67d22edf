#pragma once

#include <QColor>
#include <QDialog>

namespace qb {

class ColorPicker;

// "Pick a color": the compact colour picker with Cancel and Select. A change only moves the
// dialog's current colour; Select hands it over, changed or not. Cancel, Escape and closing the
// window give no colour.
class ColorPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ColorPickerDialog(const QColor& initial, QWidget* parent = nullptr);

    QColor currentColor() const { return m_current; }
    // As the user would pick it in the palette.
    void setCurrentColor(const QColor& color);
    // Cancel and Select, for the views that test this.
    void cancel() { reject(); }
    void select() { accept(); }
    ColorPicker* picker() const { return m_picker; }

    // "#" and six lower-case hexadecimal digits; an opacity is not kept.
    static QString colorString(const QColor& color);

Q_SIGNALS:
    void colorChanged(const QColor& color);

private:
    ColorPicker* m_picker;
    QColor m_current;
};

} // namespace qb
