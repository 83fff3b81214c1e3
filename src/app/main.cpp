#include "common/Product.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("%1 %2").arg(QString::fromUtf8(ProductDisplayName), QString::fromUtf8(ProductVersion)));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
