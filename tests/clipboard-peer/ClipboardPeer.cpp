// Another program on the same display, for the clipboard tests:
//   clipboard_peer write TEXT   puts TEXT on the system clipboard and serves
//                               it for a few seconds (or until another
//                               program takes the clipboard over)
//   clipboard_peer read         prints the system clipboard's text
// Run it on a real display (xcb); the offscreen platform's clipboard does not
// leave the process.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
        clipboard->setText(QString::fromUtf8(argv[2]));
        QObject::connect(clipboard, &QClipboard::dataChanged, &app, [&] {
            if (!clipboard->ownsClipboard())
                app.quit();
        });
        QTimer::singleShot(5000, &app, &QGuiApplication::quit);
        std::puts("ready");
        std::fflush(stdout);
        return app.exec();
    }
    if (argc == 2 && std::strcmp(argv[1], "read") == 0) {
        const QByteArray text = clipboard->text().toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    std::fputs("usage: clipboard_peer write TEXT | read\n", stderr);
    return 2;
}
