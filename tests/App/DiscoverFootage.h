// The library the Discover page tests show, generated with ffmpeg and prepared once per
// test program: "beach/sunset.mov", eight one-second bands of kSunsetColours, and the test
// patterns "harbour.mov", "market.mp4", "street.mp4" and "trees.mp4", each 8 s with twelve
// stills. Tests work on a copy, with or without embeddings that give ideas, and open the
// main window over a model of it.
#pragma once

#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "WindowScene.h"

#include "QuorvCore/Records/DiscoveryIdea.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QColor>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace quorv::test {

GeneratedLibrary& discoverFootage();

// The colour sunset.mov shows during each of its seconds.
inline const std::array<QColor, 8> kSunsetColours = {
    QColor(255, 0, 0), QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(255, 255, 0),
    QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255), QColor(128, 0, 255)};

// A copy of the footage, its model (hover delay and options of the test's choosing) and the
// main window over it.
class DiscoverWindow {
public:
    // With `embedded`, stills of every clip get embeddings that make "Lines & geometry",
    // "By the water" and "Passing through" ideas (and whatever the templates' likeness adds).
    explicit DiscoverWindow(bool embedded, std::optional<std::chrono::milliseconds> hoverDelay = std::nullopt,
                            std::function<void(AppModelOptions&)> adjust = {});

    // Starts the model and opens the window; false when the start-up did not end.
    bool start();
    AppModel& model() { return fixture_->model(); }
    WindowScene& scene() { return *scene_; }
    const std::filesystem::path& storage() const { return library_.storage(); }

    // The ideas the discovery service finds in the copy now.
    std::vector<DiscoveryIdea> expectedIdeas();
    // The clip of the model's snapshot at that path.
    Clip clip(const std::string& relativePath);
    // An idea over the clips at those paths, each hit with the still of that index (none
    // for a negative index).
    DiscoveryIdea idea(const std::string& title, const std::string& category,
                       const std::vector<std::pair<std::string, int>>& hits);

private:
    LibraryCopy library_;
    AppModelOptions options_;
    std::unique_ptr<ModelFixture> fixture_;
    std::unique_ptr<WindowScene> scene_;
};

} // namespace quorv::test
