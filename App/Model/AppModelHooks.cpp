// The model's calls into features that arrive with their own files: search, organisation
// data, the clip player, the hover preview, sequence playback and the thumbnail cache. Each
// feature moves its method out of this file into its own.
#include "App/Model/AppModel.h"

namespace quorv {

void AppModel::refreshSearch() {}

void AppModel::refreshOrganization() {}

void AppModel::openClip(const Clip&) {}

void AppModel::stopHoverPreview(const std::optional<QString>&) {}

void AppModel::stopSequence() {}

// Pauses the open clip's player.
void AppModel::pausePlayer() {}

void AppModel::clearThumbnailCache() {}

} // namespace quorv
