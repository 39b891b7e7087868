// The open clip's stills: a closer look at a range (new stills sampled by the engine), and
// back to the standard contact sheet.
#include "App/Model/AppModel.h"

#include "QuorvCore/Support/Cancelled.h"

namespace quorv {

// Both methods replace the frames of the selected clip, one with those stored in the catalogue,
// the other with frames the engine samples from a range. The results arrive later, so each request
// takes a number and its completion compares it with the current one before touching the frames.
// Going back to the stored frames also outdates and cancels a running inspection.
void AppModel::overview()
{
    // Raised before anything else: an inspection numbered 4 then completes against 5 and drops its
    // frames, even if it finished before noticing the cancel.
    ++inspectionNumber_;
    if (inspectionTask_)
        inspectionTask_->cancel();
    // Cleared here because an outdated completion leaves the indicator alone.
    setPreparingRange(false);
    const std::optional<Clip> clip = selectedClip();
    if (!clip)
        return;
    Catalogue& catalogue = *catalogue_;
    worker_.submit([&catalogue, id = clip->id] { return catalogue.frames(id); },
                   [this, number = ++overviewNumber_, viewer = viewerNumber_](TaskOutcome<std::vector<PreviewFrame>> outcome) {
                       if (number != overviewNumber_ || viewer != viewerNumber_)
                           return;
                       try {
                           setFrames(std::move(outcome.value()));
                           // The selection referred to a frame of the list just replaced.
                           setSelectedFrameID(std::nullopt);
                       } catch (const std::exception& error) {
                           setMessage(QString::fromUtf8(error.what()));
                       }
                   });
}

void AppModel::inspectRange()
{
    const std::optional<Clip> clip = selectedClip();
    if (!clip)
        return;
    // For a clip of duration 10, the range 0 to 10 is accepted, while 4 to 4 and 8 to 10.5 are
    // refused.
    const double start = rangeStart_;
    const double end = rangeEnd_;
    // Written so that a value that is not a number fails every check.
    if (!(start >= 0) || !(start < end) || !(end <= clip->duration))
        return;
    tasks_.retire(std::move(inspectionTask_));
    setPreparingRange(true);
    IndexEngine& engine = *engine_;
    const QString clipID = QString::fromStdString(clip->id);
    inspectionTask_ = ModelTask::start(
        this,
        [&engine, clip = *clip, start, end, starting = options_.inspectionStarting](std::stop_token stop) {
            if (starting)
                starting(stop);
            // A stop that arrived during the hook ends the work before the engine is asked.
            throwIfCancelled(stop);
            return engine.inspectRange(clip, MediaTimeRange{start, end}, stop);
        },
        [this, clipID, number = ++inspectionNumber_](TaskOutcome<std::vector<PreviewFrame>> outcome) {
            const bool current = number == inspectionNumber_;
            // An outdated completion must not reset the member, which may already hold a newer
            // task.
            if (current)
                inspectionTask_.reset();
            try {
                std::vector<PreviewFrame>& frames = outcome.value();
                if (!current || selectedClipID_ != clipID)
                    return;
                setFrames(std::move(frames));
                setSelectedFrameID(std::nullopt);
            } catch (const Cancelled&) {
                // Stopped by overview, another inspection or a close, which own the
                // indicator now.
                return;
            } catch (const std::exception& error) {
                setMessage(QString::fromUtf8(error.what()));
            }
            if (current && selectedClipID_ == clipID)
                setPreparingRange(false);
        });
}

} // namespace quorv
