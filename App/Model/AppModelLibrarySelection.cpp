// AppModel: choosing what the archive shows (a source, one of its folders, the clips that
// need attention, or everything).
#include "App/Model/AppModel.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv {

void AppModel::selectLibrary(const QVariant& root, const QVariant& directory, bool issues)
{
    selectLibrary(qml::optionalText(root), qml::optionalText(directory), issues);
}

void AppModel::selectLibrary(std::optional<QString> root, std::optional<QString> directory, bool issues)
{
    closeClip();
    setPage(LibraryPage::Archive);
    setSelectedShotlistID(std::nullopt);
    setSelectedCollectionID(std::nullopt);
    setFavoritesOnly(false);
    setSelectedRootID(std::move(root));
    setSelectedDirectoryID(std::move(directory));
    setShowOnlyIssues(issues);
    displayLimit_ = 100;
    refreshSearch();
}

} // namespace quorv
