// Another application for the drag tests, talking to the window under test over the X
// display's drag protocol: a plain QtGui window at the given place that either prints the
// "text/plain" of every drop it receives (one line each), or drags a text from its centre to a
// point of the screen with a mouse gesture. It prints "ready" once its window shows.
//
//   DragPeer receive <x> <y>
//   DragPeer drag <text> <x> <y> <target x> <target y>
//
// A dragging peer holds the pointer at the target until a line "release" arrives on its
// standard input (the test sends it once the window under test has answered the drag there),
// then releases and prints "drop <action number>", the action of the target's last answer.
// It keeps running until killed: the target asks for the dragged text only after the drop,
// and a source that has gone can no longer give it.
#include "DragGesture.h"

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <QTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class PeerWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0x40, 0x40, 0x80)); }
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
            say(drop->mimeData()->text());
            drop->acceptProposedAction();
            return true;
        }
        default:
            return PeerWindow::event(event);
        }
    }
};

// Drags its text, offered for copy and move, from the press on.
class Sender : public PeerWindow {
public:
    explicit Sender(QString text) : text_(std::move(text)) {}

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(text_);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction);
        say(QStringLiteral("drop %1").arg(int(action)));
    }

private:
    QString text_;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    const bool dragging = arguments.value(1) == QStringLiteral("drag");
    if (arguments.size() != (dragging ? 7 : 4) || (!dragging && arguments.value(1) != QStringLiteral("receive"))) {
        std::fprintf(stderr, "usage: DragPeer receive <x> <y> | drag <text> <x> <y> <target x> <target y>\n");
        return 2;
    }
    const int first = dragging ? 3 : 2;
    const QPoint place(arguments[first].toInt(), arguments[first + 1].toInt());
    std::unique_ptr<PeerWindow> window;
    if (dragging)
        window = std::make_unique<Sender>(arguments[2]);
    else
        window = std::make_unique<Receiver>();
    window->setGeometry(QRect(place, QSize(200, 200)));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    say(QStringLiteral("ready"));
    if (!dragging)
        return application.exec();

    // The release order, read from standard input.
    bool released = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&released, &input] {
        char line[64] = {};
        const ssize_t size = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (size <= 0)
            input.setEnabled(false);
        released = released || QByteArray(line).startsWith("release");
    });
    const QPoint target = QPoint(arguments[5].toInt(), arguments[6].toInt()) - place;
    quorv::test::DragGesture gesture(*window, QPoint(100, 100), target, [&released] { return released; });
    if (!gesture.run())
        return 1;
    return application.exec();
}
