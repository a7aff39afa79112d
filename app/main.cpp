#include "Guard.h"

#include <QWidget>

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Pelvaro"));
    QWidget window;
    window.resize(970, 700);
    window.show();
    return app.exec();
}
