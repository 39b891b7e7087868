// A mouse drag on a window as a user makes it: press, ten moves towards the target, a wait
// there until the drag has started, then the release. QDrag::exec runs its own event loop,
// entered inside whichever step started the drag, and a timer never fires again while its
// own slot is on the stack: so every step is a single-shot timer of its own.
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QWindow;

namespace quorv::test {

class DragGesture {
public:
    // `dragging` tells whether the drag has started (e.g. the source's Drag.active).
    DragGesture(QWindow& window, QPoint from, QPoint to, std::function<bool()> dragging);

    // Runs the whole gesture; true once released with no drag left. A drag that missed its
    // release is cancelled (Escape, then QDrag::cancel) until its loop ends.
    bool run(int timeoutMs = 15'000);

private:
    void step();

    QWindow& window_;
    QPoint from_;
    QPoint to_;
    std::function<bool()> dragging_;
    QObject steps_; // context of the pending step: none outlives the gesture
    int step_ = 0;
    int released_ = -1;
    bool finished_ = false;
};

} // namespace quorv::test
