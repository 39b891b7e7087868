// Another application for the drag tests, talking to the window under test over the X
// display's drag protocol: a plain QtGui window at the given place that either prints the
// "text/plain" of every drop it receives (one line each), or drags a text from its centre to a
// point of the screen and prints the action the target took ("drop <action number>").
//
//   DragPeer receive <x> <y>
//   DragPeer drag <text> <x> <y> <target x> <target y>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

class PeerWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0x40, 0x40, 0x80));
    }
};

// Drop events reach a QWindow through its event(); a plain QWindow has no drop handlers.
class Receiver : public PeerWindow {
protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            std::printf("%s\n", drop->mimeData()->text().toUtf8().constData());
            std::fflush(stdout);
            drop->acceptProposedAction();
            return true;
        }
        default:
            return PeerWindow::event(event);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    const bool dragging = arguments.value(1) == QStringLiteral("drag");
    if (arguments.size() != (dragging ? 7 : 4)) {
        std::fprintf(stderr, "usage: DragPeer receive <x> <y> | drag <text> <x> <y> <target x> <target y>\n");
        return 2;
    }
    const int first = dragging ? 3 : 2;
    const QPoint place(arguments[first].toInt(), arguments[first + 1].toInt());
    std::unique_ptr<QRasterWindow> window = dragging ? std::make_unique<PeerWindow>() : std::make_unique<Receiver>();
    window->setGeometry(QRect(place, QSize(200, 200)));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    if (!dragging)
        return application.exec();

    // The press, then the drag on a later turn (QDrag::exec blocks); a timer moves the
    // pointer to the target in ten steps, holds it there for a while, and releases.
    const QPoint start(100, 100);
    const QPoint end = QPoint(arguments[5].toInt(), arguments[6].toInt()) - place;
    QTest::mousePress(window.get(), Qt::LeftButton, {}, start);
    int step = 0;
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        ++step;
        if (step <= 40)
            QTest::mouseMove(window.get(), start + (end - start) * std::min(step, 10) / 10);
        else if (step == 41)
            QTest::mouseRelease(window.get(), Qt::LeftButton, {}, end);
        else if (step == 100)
            QDrag::cancel();
    });
    mover.start(40);
    QTimer::singleShot(0, [&] {
        auto* drag = new QDrag(window.get());
        auto* data = new QMimeData;
        data->setText(arguments[2]);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction);
        std::printf("drop %d\n", int(action));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return application.exec();
}
