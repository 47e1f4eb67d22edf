// The floor for the start-up benchmark: a Qt Widgets window of Quillbeam's size with nothing in
// it, started and shown the way the program shows its own. With --text FILE it shows the lines of
// FILE instead, each a label, wrapped into rows: a plain Qt window drawing the text that the
// program's first screen draws. With --grow a click makes it 380 pixels wider over 160 ms (ease-out
// quart, one resize per frame of Qt's animation timer) and the next click narrower again: the
// floor of the side-panel benchmark.

#include <QApplication>
#include <QEasingCurve>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>

namespace {

class GrowingWindow : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent*) override
    {
        if (m_animation.state() == QAbstractAnimation::Running) {
            return;
        }
        m_wide = !m_wide;
        m_animation.setDuration(160);
        m_animation.setEasingCurve(m_wide ? QEasingCurve::OutQuart : QEasingCurve::InQuart);
        m_animation.setStartValue(width());
        m_animation.setEndValue(m_wide ? 389 + 380 : 389);
        m_animation.start();
    }

public:
    GrowingWindow()
    {
        connect(&m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { resize(v.toInt(), height()); });
    }

private:
    QVariantAnimation m_animation;
    bool m_wide = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool grow = argc == 2 && QByteArray(argv[1]) == "--grow";
    GrowingWindow growing;
    QWidget plain;
    QWidget& window = grow ? growing : plain;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(389, 796);
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--text")) {
        QFile file(args[2]);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            auto* grid = new QGridLayout(&window);
            int i = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.isEmpty()) {
                    continue;
                }
                auto* label = new QLabel(QString::fromUtf8(line), &window);
                label->setTextFormat(Qt::PlainText);
                grid->addWidget(label, i / 2, i % 2);
                ++i;
            }
            grid->setRowStretch(i / 2 + 1, 1);
        }
    }
    window.show();
    return QApplication::exec();
}
