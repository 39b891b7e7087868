/*
 * Generates the footage once, on first use, and gives every window its own copy to change. The
 * constructor writes any embeddings into the copy's storage and settles the options; start() then
 * builds the model from them and, once it has started, the window. The expected ideas are worked
 * out by separate services over the same storage, so they can be compared with what the model
 * shows.
 */
#include "DiscoverFootage.h"

#include "OrganisationSupport.h"

#include "QuorvCore/Search/DiscoveryService.h"
#include "QuorvCore/Search/RetrievalService.h"
#include "TestSupport/CraftedEmbeddings.h"
#include "TestSupport/Fixtures.h"

#include <QtTest>

namespace quorv::test {

namespace {

constexpr std::string_view kModel = CLIPEncoder::modelID;

std::filesystem::path sunsetClip()
{
    std::string inputs;
    std::string joined;
    for (std::size_t second = 0; second < kSunsetColours.size(); ++second) {
        // QColor::name() gives "#ff0000" for the first band, and replacing its first character
        // makes it "0xff0000", a form ffmpeg accepts.
        inputs += " -f lavfi -i color=c=" + kSunsetColours[second].name().toStdString().replace(0, 1, "0x")
                  + ":s=160x90:r=25:d=1";
        // Collects the inputs in order, "[0:v][1:v]" and so on, for concat to join into one
        // stream.
        joined += "[" + std::to_string(second) + ":v]";
    }
    // With 25 frames a second, -g 25 leaves at most one second between key frames.
    return generatedMedia(inputs + " -filter_complex \"" + joined + "concat=n=" + std::to_string(kSunsetColours.size())
                              + ":v=1:a=0,format=yuv420p\" -c:v libx264 -g 25",
                          "sunset.mov");
}

// Template indices of kSceneTemplates with the clips whose still (at that index) scores
// against it: "Lines & geometry", "By the water" and "Passing through".
struct Crafted {
    std::size_t templateIndex;
    int still;
    float score;
    std::vector<const char*> clips;
};
// The second row, for example, makes still 1 of three clips score 0.5 against template 5. Each row
// uses another still, so market.mp4, which is in all three, gets three separate embeddings.
const Crafted kCrafted[] = {
    {4, 0, 0.6f, {"beach/sunset.mov", "harbour.mov", "market.mp4", "street.mp4", "trees.mp4"}},
    {5, 1, 0.5f, {"harbour.mov", "market.mp4", "street.mp4"}},
    {3, 2, 0.45f, {"beach/sunset.mov", "market.mp4", "trees.mp4"}},
};

void embedIdeas(const std::filesystem::path& storage)
{
    const Catalogue catalogue(storage);
    for (const Crafted& crafted : kCrafted) {
        // One vector serves all clips of a row, so they score alike against its template.
        const std::vector<float> vector =
            templateEmbedding(discoverFootage().modelFolder(), crafted.templateIndex, crafted.score);
        for (const char* path : crafted.clips) {
            // The id comes from the shared footage but is looked up in the copy, so both must know
            // the clip by the same id.
            const std::string id = discoverFootage().clipID(path);
            const PreviewFrame still = catalogue.frames(id).at(std::size_t(crafted.still));
            if (!catalogue.saveEmbedding(vector, still, catalogue.requireClip(id), std::string(kModel)))
                qFatal("The embedding of %s was not stored.", path);
        }
    }
}

} // namespace

GeneratedLibrary& discoverFootage()
{
    // A static local is initialised by the first call only; later calls return the same library.
    static const std::unique_ptr<GeneratedLibrary> library = [] {
        auto made = std::make_unique<GeneratedLibrary>();
        made->addFile(sunsetClip(), "beach/sunset.mov");
        for (const char* name : {"harbour.mov", "market.mp4", "street.mp4", "trees.mp4"})
            made->addFile(testPatternClip(8.0, 160, 90, name), name);
        made->scan();
        made->prepare();
        return made;
    }();
    return *library;
}

DiscoverWindow::DiscoverWindow(bool embedded, std::optional<std::chrono::milliseconds> hoverDelay,
                               std::function<void(AppModelOptions&)> adjust)
    : library_(discoverFootage())
{
    // Written before start() creates the model, so the embeddings are there from its first read.
    if (embedded)
        embedIdeas(library_.storage());
    options_ = modelOptions(library_.storage(), {}, discoverFootage().modelFolder());
    options_.mutePlayers = true;
    if (hoverDelay)
        options_.hoverDelay = *hoverDelay;
    // Runs last, so a test can override anything set above.
    if (adjust)
        adjust(options_);
}

bool DiscoverWindow::start()
{
    // The options are moved away, so start() works once per object. Until it has returned true,
    // scene() has nothing to return.
    fixture_ = std::make_unique<ModelFixture>(std::move(options_));
    if (!fixture_->waitForStartup())
        return false;
    scene_ = std::make_unique<WindowScene>(fixture_->model(), fixture_->thumbnails());
    return true;
}

std::vector<DiscoveryIdea> DiscoverWindow::expectedIdeas()
{
    Catalogue catalogue(library_.storage());
    RetrievalOptions options;
    options.modelFolder = discoverFootage().modelFolder();
    RetrievalService retrieval(catalogue, options);
    return DiscoveryService(catalogue, retrieval).ideas();
}

Clip DiscoverWindow::clip(const std::string& relativePath)
{
    return snapshotClip(model(), discoverFootage().clipID(relativePath));
}

DiscoveryIdea DiscoverWindow::idea(const std::string& title, const std::string& category,
                                   const std::vector<std::pair<std::string, int>>& hits)
{
    DiscoveryIdea idea;
    idea.title = title;
    idea.description = "Crafted for the test.";
    idea.category = category;
    for (const auto& [path, still] : hits) {
        const Clip hitClip = clip(path);
        // Starts without a still; a negative index leaves it so, while 1 takes the clip's second
        // still.
        SearchHit hit{hitClip, std::nullopt, 0.5f};
        if (still >= 0)
            hit.frame = model().catalogue().frames(hitClip.id).at(std::size_t(still));
        idea.hits.push_back(hit);
    }
    // Computed last, since the id depends on the title and the finished hits.
    idea.id = discoveryIdeaID(idea.title, idea.hits);
    return idea;
}

} // namespace quorv::test
