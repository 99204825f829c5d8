#include "viewer/window/viewerwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    viewer::ViewerWindow window;
    window.show();
    return app.exec();
}
