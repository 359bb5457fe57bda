// The least a Qt Widgets program does to show a window: the measure the text bench's start is
// held against. Says "main window shown" on standard error at the first turn of its event loop,
// as VX310TextBench traces it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(858, 457);
    window.show();
    QTimer::singleShot(0, &window, [] {
        std::fprintf(stderr, "main window shown\n");
        std::fflush(stderr);
    });
    return app.exec();
}
