// The QML engine as the window needs it, shared by the application and the window tests:
// the module's import path, the thumbnail and symbol image providers, the Fusion style and a
// dark application palette taken from Palette, whatever the desktop's palette is.
#pragma once

#include <filesystem>

class QQmlEngine;

namespace quorv {

class SymbolImageProvider;
class ThumbnailLoader;

// Returns the symbol provider, which the engine owns (tests read its misses).
SymbolImageProvider& prepareWindowEngine(QQmlEngine& engine, ThumbnailLoader& thumbnails,
                                         const std::filesystem::path& resourceFolder);

} // namespace quorv
