// What the model asks the folder panel to choose: a footage folder to add, or the new place
// of a source that moved or is offline (whose id is taken when the panel is asked for, so a
// selection changed meanwhile does not redirect the answer). The panel shows the title and
// the accept button's label, application-modal when `modal`.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace quorv {

class FolderRequest {
    Q_GADGET
    QML_VALUE_TYPE(folderRequest)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString acceptLabel MEMBER acceptLabel CONSTANT)
    Q_PROPERTY(bool modal MEMBER modal CONSTANT)

public:
    // The root to locate; none for a folder to add.
    std::optional<std::string> rootID;
    QString title;
    QString acceptLabel;
    bool modal = false;

    static FolderRequest add();
    static FolderRequest locate(std::string rootID, const QString& rootName);
};

} // namespace quorv
