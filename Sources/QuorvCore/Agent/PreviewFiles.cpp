/*
 * Derives a contact sheet's path from a still's path, and reads cached previews through the
 * catalogue into strings, the form in which ToolOutput carries images.
 */
#include "QuorvCore/Agent/PreviewFiles.h"

#include "QuorvCore/Catalogue/Catalogue.h"

namespace quorv::QuorvMCP {

std::string contactSheetPath(const PreviewFrame& firstStill)
{
    const std::size_t slash = firstStill.path.rfind('/');
    // "a/b/01.jpg" gives "a/b/", the slash included; a path without a slash gives the bare file
    // name.
    const std::string folder = slash == std::string::npos ? std::string() : firstStill.path.substr(0, slash + 1);
    return folder + "contact-sheet.jpg";
}

std::string readPreview(const Catalogue& catalogue, const std::string& path, const std::string& clipID,
                        std::int64_t revision)
{
    const std::vector<std::uint8_t> bytes = catalogue.previewData(path, clipID, revision);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace quorv::QuorvMCP
