#include "platform/platform_backends.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbeam"));
    qb::installPlatformBackends();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillbeam"));
    window.resize(389, 740);
    window.show();
    return QApplication::exec();
}
