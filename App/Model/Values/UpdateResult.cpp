/*
 * Flattens an update check into texts and a build number. The kind becomes a fixed word, and the
 * manifest getters all go through manifest(), so none of them has to ask whether there is a
 * manifest.
 */
#include "App/Model/Values/UpdateResult.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QString UpdateResult::kind() const
{
    switch (record_.kind) {
    case quorv::UpdateResult::Kind::available:
        return QStringLiteral("available");
    case quorv::UpdateResult::Kind::requiresNewerMacOS:
        return QStringLiteral("requiresNewerMacOS");
    // Leaves the switch for the shared return below, so every path gives a text.
    case quorv::UpdateResult::Kind::current:
        break;
    }
    return QStringLiteral("current");
}

const ReleaseManifest& UpdateResult::manifest() const
{
    // Static because a reference is returned: an ordinary local would be gone before the caller
    // read it.
    static const ReleaseManifest none;
    return record_.manifest ? *record_.manifest : none;
}

QString UpdateResult::version() const
{
    return text(manifest().version);
}

qint64 UpdateResult::build() const
{
    return manifest().build;
}

QString UpdateResult::minimumMacOS() const
{
    return text(manifest().minimumMacOS);
}

QString UpdateResult::downloadURL() const
{
    return text(manifest().downloadURL);
}

QString UpdateResult::sha256() const
{
    return text(manifest().sha256);
}

QString UpdateResult::notes() const
{
    return text(manifest().notes);
}

} // namespace quorv::qml
