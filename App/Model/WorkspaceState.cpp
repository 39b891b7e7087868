/*
 * Decides what the main column shows from the model's selection, page and sources. Each listed
 * signal leads to a full recomputation in local variables, which are stored and announced
 * together, so a reader of changed() sees a matching pair.
 */
#include "App/Model/WorkspaceState.h"

namespace quorv {

WorkspaceState::WorkspaceState(QObject* parent)
    : ModelObserver({&AppModel::selectedClipIDChanged, &AppModel::selectedClipChanged, &AppModel::pageChanged,
                     &AppModel::snapshotChanged},
                    parent)
{
}

void WorkspaceState::recompute()
{
    // These defaults also apply when there is no model, which resets the state to onboarding
    // without controls.
    Content content = Content::Onboarding;
    bool controls = false;
    if (AppModel* model = this->model()) {
        const bool hasSources = !model->snapshot().snapshot().roots.empty();
        if (model->selectedClip())
            content = Content::ClipPage;
        else if (model->page() == LibraryPage::Shotlists)
            content = Content::Shotlists;
        else if (model->page() == LibraryPage::Discover)
            content = Content::Discover;
        else
            content = hasSources ? Content::Grid : Content::Onboarding;
        // Tests the id, not the record: an id without a record hides the controls although the
        // content may be the grid.
        controls = !model->selectedClipID() && model->page() == LibraryPage::Archive && hasSources;
    }
    if (content == content_ && controls == showsLibraryControls_)
        return;
    content_ = content;
    showsLibraryControls_ = controls;
    emit changed();
}

} // namespace quorv
