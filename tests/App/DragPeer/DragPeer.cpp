// Another application for the drag tests, talking to the window under test over the X
// display's drag protocol: a plain QtGui window at the given place that prints the
// "text/plain" of every drop it receives (one line each). It prints "ready" once its window
// shows.
//
//   DragPeer receive <x> <y>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QTest>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Drop events reach a QWindow through its event(); a plain QWindow has no drop handlers.
class Receiver : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0x40, 0x40, 0x80)); }

    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            say(drop->mimeData()->text());
            drop->acceptProposedAction();
            return true;
        }
        default:
            return QRasterWindow::event(event);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 4 || arguments.value(1) != QStringLiteral("receive")) {
        std::fprintf(stderr, "usage: DragPeer receive <x> <y>\n");
        return 2;
    }
    Receiver window;
    window.setGeometry(QRect(QPoint(arguments[2].toInt(), arguments[3].toInt()), QSize(200, 200)));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    say(QStringLiteral("ready"));
    return application.exec();
}
