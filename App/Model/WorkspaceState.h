// What the main column of the window shows: the content case (the open clip, a page, the
// onboarding panel or the clip grid) and whether the search bar and the toolbar's library
// controls are shown. Recomputed on the model's change signals.
#pragma once

#include "App/Model/ModelObserver.h"

#include <QtQml/qqmlregistration.h>

namespace quorv {

class WorkspaceState : public ModelObserver {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(bool showsLibraryControls READ showsLibraryControls NOTIFY changed)

public:
    // The first case that holds, in this order.
    enum class Content { ClipPage, Shotlists, Discover, Onboarding, Grid };
    Q_ENUM(Content)

    explicit WorkspaceState(QObject* parent = nullptr);

    // The clip page tests the clip record: an id not in the snapshot shows the page.
    Content content() const { return content_; }
    // No clip id set, the archive page and at least one source: the search bar, the cover
    // slider and the options menu are shown.
    bool showsLibraryControls() const { return showsLibraryControls_; }

signals:
    void changed();

private:
    void recompute() override;

    Content content_ = Content::Onboarding;
    bool showsLibraryControls_ = false;
};

} // namespace quorv
