// A mouse drag on a window as a user makes it: press, ten moves towards the target, a wait
// there until the drag has started (or reached what it should), then the release. QDrag::exec
// runs its own event loop, entered inside whichever step started the drag (the press itself,
// for a source that drags at once), and a timer never fires again while its own slot is on
// the stack: so every step, the press included, is a single-shot timer of its own.
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QWindow;

namespace quorv::test {

class DragGesture {
public:
    // `dragging` tells whether the pointer may be released at the target (e.g. the source's
    // Drag.active, or the target's highlight). `from` and `to` are in the window's
    // coordinates; `to` may lie outside it, over another application's window.
    DragGesture(QWindow& window, QPoint from, QPoint to, std::function<bool()> dragging);

    // Called once at the target, before the release, while the drag still hovers there.
    void beforeRelease(std::function<void()> look) { beforeRelease_ = std::move(look); }

    // Runs the whole gesture; true once released with no drag left. A drag that missed its
    // release is cancelled (Escape, then QDrag::cancel) until its loop ends.
    bool run(int timeoutMs = 15'000);

private:
    void step();

    QWindow& window_;
    QPoint from_;
    QPoint to_;
    std::function<bool()> dragging_;
    std::function<void()> beforeRelease_;
    QObject steps_; // context of the pending step: none outlives the gesture
    int step_ = -1;
    int released_ = -1;
    bool finished_ = false;
};

} // namespace quorv::test
