// The clip viewer's state.
#include "App/Model/AppModel.h"

namespace quorv {

void AppModel::closeClip()
{
    tasks_.retire(std::move(playbackTask_));
    playWhenReady_ = false;
    tasks_.retire(std::move(inspectionTask_));
    setPreparingRange(false);
    pausePlayer();
    setClipMetadata(std::nullopt);
    setSelectedClipID(std::nullopt);
    setFrames({});
    setSelectedFrameID(std::nullopt);
    setPosition(0);
}

} // namespace quorv
