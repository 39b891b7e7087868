/*
 * Builds the root and folder lists anew at each read, wrapping a copy of every record, so a caller
 * should keep the list instead of rereading it in a loop.
 */
#include "App/Model/Values/LibrarySnapshot.h"

#include "App/Model/Values/LibraryDirectory.h"
#include "App/Model/Values/LibraryRoot.h"
#include "App/Model/Values/QmlLists.h"

namespace quorv::qml {

QVariantList LibrarySnapshot::roots() const
{
    return variantList<LibraryRoot>(applied_.snapshot().roots);
}

QVariantList LibrarySnapshot::directories() const
{
    return variantList<LibraryDirectory>(applied_.snapshot().directories);
}

} // namespace quorv::qml
