#include "common/Product.h"

#include <QApplication>
#include <QWidget>

// The window of this program arrives with its own work; until then it shows an empty one.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(ProductDisplayName));
    window.resize(560, 400);
    window.show();
    return app.exec();
}
