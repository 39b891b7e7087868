// The model's calls into features that arrive with their own files: organisation data, the
// hover preview and sequence playback. Each feature moves its method out of this file into
// its own.
#include "App/Model/AppModel.h"

namespace quorv {

void AppModel::refreshOrganization() {}

void AppModel::followShotlistLink(const std::string&) {}

void AppModel::stopHoverPreview(const std::optional<QString>&) {}

void AppModel::stopSequence() {}

} // namespace quorv
