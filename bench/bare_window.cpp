// The floor for the start-up benchmark: a Qt Widgets window of Quillbeam's size with nothing in
// it, started and shown the way the program shows its own.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(389, 796);
    window.show();
    return QApplication::exec();
}
