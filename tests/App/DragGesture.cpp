#include "DragGesture.h"

#include <QDrag>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace quorv::test {

namespace {
constexpr int kStepMs = 30;
constexpr int kMoves = 10;
// How long the pointer may wait at the target for the drag to start.
constexpr int kLastMoveStep = 250;
// Steps after the release before a drag still running is cancelled.
constexpr int kCancelAfter = 50;
} // namespace

DragGesture::DragGesture(QWindow& window, QPoint from, QPoint to, std::function<bool()> dragging)
    : window_(window), from_(from), to_(to), dragging_(std::move(dragging))
{
}

bool DragGesture::run(int timeoutMs)
{
    QTimer::singleShot(0, &steps_, [this] { step(); });
    // This loop turns again only once no drag loop is on the stack.
    const bool released = QTest::qWaitFor([this] { return released_ >= 0; }, timeoutMs);
    finished_ = true;
    return released;
}

void DragGesture::step()
{
    if (finished_)
        return;
    // Scheduled first: a drag started by this step runs its loop before this step returns.
    QTimer::singleShot(kStepMs, &steps_, [this] { step(); });
    ++step_;
    if (step_ == 0) {
        QTest::mousePress(&window_, Qt::LeftButton, {}, from_);
    } else if (released_ < 0 && step_ <= kMoves) {
        QTest::mouseMove(&window_, from_ + (to_ - from_) * step_ / kMoves);
    } else if (released_ < 0 && !dragging_() && step_ < kLastMoveStep) {
        // A pointer at rest sends no moves, and a source in another program skips a move that
        // comes before the target answered the last one: waiting, it trembles by a pixel.
        QTest::mouseMove(&window_, to_ + QPoint(step_ % 2, 0));
    } else if (released_ < 0) {
        if (beforeRelease_)
            beforeRelease_();
        QTest::mouseRelease(&window_, Qt::LeftButton, {}, to_);
        released_ = step_;
    } else if (step_ >= released_ + kCancelAfter) {
        QTest::keyClick(&window_, Qt::Key_Escape);
        QDrag::cancel();
    }
}

} // namespace quorv::test
