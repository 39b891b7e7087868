/*
 * Derives the toolbar's values from the application model. The constructor names the model signals
 * that concern them; recompute() reads the model afresh, compares the new values with the stored
 * ones and emits one shared signal if they differ. The location comes from locationOf(), which
 * tries the narrowest selection first.
 */
#include "App/Model/ToolbarState.h"

#include <QFileInfo>

#include <algorithm>
#include <tuple>

namespace quorv {

namespace {

// The last path component without its last extension ("a.b.mov" gives "a.b").
QString displayName(const std::string& relativePath)
{
    const QString name = QFileInfo(QString::fromStdString(relativePath)).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 does not start an extension: ".mov" stays ".mov", while "a.mov" has its dot
    // at 1 and gives "a".
    return dot > 0 ? name.left(dot) : name;
}

// The first match wins, so an open clip hides the shotlist, and a shotlist hides the root.
QString locationOf(const AppModel& model)
{
    if (const std::optional<Clip> clip = model.selectedClip())
        return displayName(clip->relativePath);
    if (const std::optional<QString>& id = model.selectedShotlistID()) {
        const std::vector<Shotlist>& lists = model.shotlists();
        const auto open = std::find_if(lists.begin(), lists.end(),
                                       [&](const Shotlist& list) { return QString::fromStdString(list.id) == *id; });
        // An id without a matching list falls through to the root rather than giving an empty
        // title.
        if (open != lists.end())
            return QString::fromStdString(open->title);
    }
    if (const std::optional<LibraryRoot> root = model.selectedRoot())
        return QString::fromStdString(root->name);
    return ToolbarState::tr("Your library");
}

} // namespace

ToolbarState::ToolbarState(QObject* parent)
    : ModelObserver({&AppModel::selectedClipIDChanged, &AppModel::selectedClipChanged, &AppModel::pageChanged,
                     &AppModel::snapshotChanged, &AppModel::progressChanged, &AppModel::selectedRootChanged,
                     &AppModel::selectedShotlistIDChanged, &AppModel::shotlistsChanged},
                    parent)
{
}

void ToolbarState::recompute()
{
    const AppModel* model = this->model();
    if (!model)
        return;
    const bool showsBack = model->selectedClipID().has_value();
    const QString pageLabel = LibraryPages::rawValue(model->page()).toUpper();
    const QString location = locationOf(*model);
    const bool addFolder = !model->progress().running;
    const bool retry = model->snapshot().counts().failures > 0;
    // The properties share one notify signal, so a single difference makes QML read them all
    // again; an unchanged set stops here.
    if (std::tie(showsBack, pageLabel, location, addFolder, retry) ==
        std::tie(showsBack_, pageLabel_, locationTitle_, addFolderEnabled_, retryEnabled_))
        return;
    showsBack_ = showsBack;
    pageLabel_ = pageLabel;
    locationTitle_ = location;
    addFolderEnabled_ = addFolder;
    retryEnabled_ = retry;
    emit changed();
}

} // namespace quorv
