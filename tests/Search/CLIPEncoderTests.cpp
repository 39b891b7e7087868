/*
 * Checks the embeddings, errors, cancellation, batches and thread use of the CLIP encoder on a
 * tiny model. The tests put model files into a temporary folder, build an encoder on it and ask
 * for text or image vectors. Building the encoder does not need the files: they are read when a
 * request needs them, so a test can add or repair files between two requests to the same encoder.
 * Helpers check the unit length of a vector, the error code of a failed request and the peak
 * number of threads during one.
 */
#include "QuorvCore/Search/CLIPEncoder.h"

#include "ModelFixtures.h"
#include "QuorvCore/Search/ModelError.h"
#include "QuorvCore/Search/VisualError.h"
#include "QuorvCore/Support/Cancelled.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

namespace quorv {
namespace {

using test::TempDir;

std::filesystem::path blackStill()
{
    return test::generatedMedia("-f lavfi -i color=c=black:s=320x180 -frames:v 1 -q:v 2", "encoder-black.jpg");
}

// Adds the squares in double, so rounding over 512 floats stays far below the tolerance. The sum
// is compared without a square root: an error of 1e-5 in the squares is about 5e-6 in the length.
// A failed assertion here ends the helper, not the calling test.
void expectUnitLength(const std::vector<float>& embedding)
{
    ASSERT_EQ(embedding.size(), 512u);
    double squares = 0.0;
    for (float value : embedding) {
        ASSERT_TRUE(std::isfinite(value));
        squares += double(value) * value;
    }
    EXPECT_NEAR(squares, 1.0, 1e-5);
}

int processThreads()
{
    int count = 0;
    // On Linux this folder has one entry for each live thread of the process. The count is a
    // snapshot, as threads may start or end while the folder is being read.
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The most threads a request had at once, the thread that makes it included: counted without
// pause while it runs, and once more after it returns while that thread still lives (an
// OpenMP team's threads last as long as the thread that started it). That thread's OpenMP
// default is a team of 8, as an unset default is one thread per core.
int threadsOfRequest(const std::function<void()>& request)
{
    // Taken before the two threads below start, so threads already in the process cancel out. For
    // a request on 3 threads with 1 thread before, the peak is 5: the old one, the counter, the
    // caller and two helpers; 5 − 1 − 1 = 3.
    const int before = processThreads();
    std::atomic<bool> finished = false;
    int mostWhileRunning = 0;
    int afterwards = 0;
    {
        // The two plain counters are each written by one thread and read only after the block has
        // joined both. The caller is declared second and so joined first; by then it has set the
        // flag that lets this loop end. The request must not throw, since an exception leaving a
        // thread's function ends the program.
        std::jthread counter([&] {
            while (!finished)
                mostWhileRunning = std::max(mostWhileRunning, processThreads());
        });
        std::jthread caller([&] {
            // This default applies to the calling thread only. A parallel region that does not
            // state its own team size would take 8 threads and show up in the count.
            omp_set_num_threads(8);
            request();
            // Counted before the flag is set, while the counting thread is still alive, so
            // deducting that one thread is right for both numbers.
            afterwards = processThreads();
            finished = true;
        });
    }
    // less the counting thread
    return std::max(mostWhileRunning, afterwards) - before - 1;
}

template <typename Request>
void expectVisualError(VisualError::Code code, Request request)
{
    // Only the expected type is caught; any other exception goes on to the test framework and
    // fails the test.
    try {
        request();
        ADD_FAILURE() << "must fail";
    } catch (const VisualError& error) {
        EXPECT_EQ(error.code(), code) << error.what();
    }
}

TEST(CLIPEncoder, TextEmbeddingsMatchTheReferenceUnitVectors)
{
    TempDir folder;
    CLIPEncoder encoder(test::linkTinyModel(folder / "CLIP"));
    for (const auto& [text, expected] : test::tinyReference()["texts"].items()) {
        SCOPED_TRACE(text);
        const auto embedding = encoder.text(text, 1, {});
        test::expectNear(embedding, expected["unit"]);
        expectUnitLength(embedding);
    }
    // The image vector is checked for size and length only; the reference used here covers the
    // texts.
    expectUnitLength(encoder.image(blackStill(), 1, {}));
}

TEST(CLIPEncoder, ModelFilesPreparedByTheScriptMatchTheReference)
{
    TempDir folder;
    const auto checkpoint = folder / "checkpoint";
    const auto model = folder / "CLIP";
    const std::string python = QUORV_PYTHON3;
    // One script writes a tiny checkpoint and the other turns it into model files. The results are
    // then held against the same reference as the ready-made files, so a change in the conversion
    // shows up as different vectors. The quotes keep paths with spaces whole in the shell.
    ASSERT_EQ(test::runCommand(python + " '" + test::sourcePath("tests/Search/tiny_checkpoint.py").string() + "' '"
                               + checkpoint.string() + "'"), 0);
    ASSERT_EQ(test::runCommand(python + " '" + test::sourcePath("scripts/prepare-visual-model.py").string() + "' '"
                               + checkpoint.string() + "' '" + model.string() + "' >/dev/null"), 0);
    ASSERT_TRUE(CLIPEncoder::available(model));

    CLIPEncoder encoder(model);
    for (const auto& [text, expected] : test::tinyReference()["texts"].items()) {
        SCOPED_TRACE(text);
        test::expectNear(encoder.text(text, 1, {}), expected["unit"]);
    }
    expectUnitLength(encoder.image(blackStill(), 1, {}));
}

TEST(CLIPEncoder, MissingModelFilesAreReportedAndRetriedOnTheNextRequest)
{
    TempDir folder;
    // The three flags stand for the image encoder, the text encoder and the tokenizer files. Only
    // the image encoder is present, yet an image request fails as well: a request needs both
    // encoder files.
    const auto model = test::linkTinyModel(folder / "CLIP", true, false, false);
    EXPECT_FALSE(CLIPEncoder::available(model));
    CLIPEncoder encoder(model);

    expectVisualError(VisualError::Code::modelMissing, [&] { encoder.image(blackStill(), 1, {}); });
    try {
        encoder.image(blackStill(), 1, {});
    } catch (const VisualError& error) {
        EXPECT_STREQ(error.what(),
                     "The local visual-search model is missing. Run scripts/prepare-visual-model.py and rebuild the app.");
    }
    // without vocab.json a text request fails at the tokenizer, before the model
    EXPECT_THROW(encoder.text("dog", 1, {}), std::filesystem::filesystem_error);

    // Adds the tokenizer files to the same folder, so the text request now gets past the tokenizer
    // and fails on the missing text encoder instead. The encoder object stays the same throughout,
    // which shows that neither failure is remembered.
    test::linkTinyModel(folder / "CLIP", false, false, true);
    expectVisualError(VisualError::Code::modelMissing, [&] { encoder.text("dog", 1, {}); });

    test::linkTinyModel(folder / "CLIP", false, true, false);
    EXPECT_TRUE(CLIPEncoder::available(model));
    expectUnitLength(encoder.text("dog", 1, {}));
    expectUnitLength(encoder.image(blackStill(), 1, {}));
}

TEST(CLIPEncoder, OutputsThatAreNot512UsableValuesAreInvalid)
{
    const auto sharedTiny = test::sharedPath("clip/tiny");
    struct Case {
        const char* name;
        bool image;
        std::function<void(test::StoredTensor&)> edit;
    };
    // Changes the bytes and the first dimension together and in whole rows, so the file stays well
    // formed and the failure comes from the output. For 511 rows one copy of the data is cut by a
    // row; for 1024 the data is repeated until it is long enough.
    const auto keepRows = [](std::int64_t rows) {
        return [rows](test::StoredTensor& projection) {
            const std::size_t rowBytes = projection.bytes.size() / static_cast<std::size_t>(projection.shape[0]);
            std::string bytes;
            while (bytes.size() < rowBytes * static_cast<std::size_t>(rows))
                bytes += projection.bytes;
            projection.bytes = bytes.substr(0, rowBytes * static_cast<std::size_t>(rows));
            projection.shape[0] = rows;
        };
    };
    // A projection of zeros gives a zero vector for any input, and that cannot be scaled to length
    // 1.
    const auto zeros = [](test::StoredTensor& projection) { std::fill(projection.bytes.begin(), projection.bytes.end(), '\0'); };
    const Case cases[] = {
        {"image projection of 511 rows", true, keepRows(511)},
        {"image projection of 1024 rows", true, keepRows(1024)},
        {"image output all zeros", true, zeros},
        {"text projection of 511 rows", false, keepRows(511)},
        {"text output all zeros", false, zeros},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        // Leaves out the encoder under test, so that the edited file is written as a new one in
        // the folder and not onto a link to the shared model.
        const auto model = test::linkTinyModel(folder / "CLIP", !c.image, c.image, true);
        const char* file = c.image ? "ImageEncoder.safetensors" : "TextEncoder.safetensors";
        const char* projection = c.image ? "visual_projection.weight" : "text_projection.weight";
        test::rewriteTensors(sharedTiny / file, model / file, [&](test::TensorMap& tensors) { c.edit(tensors.at(projection)); });

        CLIPEncoder encoder(model);
        expectVisualError(VisualError::Code::invalidEmbedding, [&] {
            if (c.image)
                encoder.image(blackStill(), 1, {});
            else
                encoder.text("a dog", 1, {});
        });
    }
}

TEST(CLIPEncoder, BrokenModelFilesFailToLoadWithTheirReason)
{
    TempDir folder;
    const auto model = test::linkTinyModel(folder / "CLIP", false, true, true);
    const auto imageFile = model / "ImageEncoder.safetensors";
    // A real copy is needed here, because shortening a link would cut the shared file that other
    // tests use.
    std::filesystem::copy_file(test::sharedPath("clip/tiny/ImageEncoder.safetensors"), imageFile);
    std::filesystem::resize_file(imageFile, std::filesystem::file_size(imageFile) / 2);

    CLIPEncoder encoder(model);
    // The second attempt must report the same reason, with the file's name, and not some later
    // effect of the first failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            encoder.image(blackStill(), 1, {});
            ADD_FAILURE() << "a truncated model must not load";
        } catch (const ModelError& error) {
            EXPECT_EQ(error.code(), ModelError::Code::malformed);
            EXPECT_NE(std::string(error.what()).find("ImageEncoder.safetensors"), std::string::npos) << error.what();
        }
    }
    // the failed load kept nothing: a repaired file is loaded by the next request
    std::filesystem::remove(imageFile);
    std::filesystem::copy_file(test::sharedPath("clip/tiny/ImageEncoder.safetensors"), imageFile);
    expectUnitLength(encoder.image(blackStill(), 1, {}));
}

TEST(CLIPEncoder, CancelledRequestsDoNothing)
{
    TempDir folder;
    CLIPEncoder encoder(test::linkTinyModel(folder / "CLIP"));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(encoder.text("dog", 1, stop.get_token()), Cancelled);
    // The still does not exist, so a request that went as far as opening it would report an
    // unreadable image. Getting Cancelled shows that the stop is looked at first.
    EXPECT_THROW(encoder.image(folder / "missing.jpg", 1, stop.get_token()), Cancelled);
}

TEST(CLIPEncoder, ABatchGivesEachStillItsOwnResultWhateverTheThreadCount)
{
    TempDir folder;
    CLIPEncoder encoder(test::linkTinyModel(folder / "CLIP"));
    const auto pattern = test::generatedMedia("-f lavfi -i testsrc2=s=640x360 -frames:v 1 -q:v 2", "encoder-pattern.jpg");
    const auto notJPEG = folder / "not-a-still.jpg";
    std::ofstream(notJPEG) << "text, not a JPEG";
    // The unreadable stills sit between good ones, and the same black still stands at both ends,
    // so a result stored under the wrong index or an error that spills over to a neighbour is
    // noticed.
    const std::vector<std::filesystem::path> stills = {blackStill(), folder / "missing.jpg", pattern, notJPEG, blackStill()};
    const auto black = encoder.image(blackStill(), 1, {});
    const auto patterned = encoder.image(pattern, 1, {});
    // If the two pictures gave equal vectors, swapped results could not be told apart below.
    ASSERT_NE(black, patterned);

    // one thread; more threads than stills (a share inside each still); fewer (stills in turn)
    for (int threads : {1, 8, 3}) {
        SCOPED_TRACE(threads);
        // An unreadable still does not make the call throw: its entry carries the exception and an
        // empty vector, and the other entries are filled as usual.
        const auto results = encoder.images(stills, threads, {});
        ASSERT_EQ(results.size(), stills.size());
        for (std::size_t index : {0u, 2u, 4u}) {
            ASSERT_FALSE(results[index].error) << index;
            const auto& expected = index == 2 ? patterned : black;
            ASSERT_EQ(results[index].embedding.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(results[index].embedding[i], expected[i], 1e-5) << index << " " << i;
        }
        for (std::size_t index : {1u, 3u}) {
            SCOPED_TRACE(index);
            EXPECT_TRUE(results[index].embedding.empty());
            expectVisualError(VisualError::Code::imageUnreadable, [&] { std::rethrow_exception(results[index].error); });
        }
    }
}

TEST(CLIPEncoder, EachRequestRunsOnTheThreadsItAsksForAndNoMore)
{
    TempDir folder;
    CLIPEncoder encoder(test::linkTinyModel(folder / "CLIP"));
    const std::vector<std::filesystem::path> clipStills(12, blackStill());
    // enough work for every group's thread to be seen alive together on a busy machine
    const std::vector<std::filesystem::path> manyStills(48, blackStill());
    // loaded before counting: loading is not what is measured
    encoder.text("warm up", 1, {});
    encoder.images(clipStills, 1, {});

    struct Case {
        const char* name;
        int threads;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"text on 1 thread", 1, [&] { encoder.text("city skyline at night", 1, {}); }},
        {"one still on 1 thread", 1, [&] { encoder.image(blackStill(), 1, {}); }},
        {"a clip's stills on 1 thread", 1, [&] { encoder.images(clipStills, 1, {}); }},
        {"48 stills on 3 threads", 3, [&] { encoder.images(manyStills, 3, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Equality fails in both directions, on a request that takes extra threads and on one that
        // leaves some of its threads unused.
        EXPECT_EQ(threadsOfRequest(c.request), c.threads);
    }
}

TEST(CLIPEncoder, ConcurrentRequestsGiveTheSameResultsAsOneAtATime)
{
    TempDir folder;
    CLIPEncoder encoder(test::linkTinyModel(folder / "CLIP"));
    const auto text = encoder.text("city skyline at night", 1, {});
    const auto image = encoder.image(blackStill(), 1, {});
    // Sized in advance, so each thread writes to a slot of its own and no lock is needed. The
    // inner block joins the threads before the results are read.
    std::vector<std::vector<float>> results(4);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&, i] {
                results[i] = i % 2 ? encoder.text("city skyline at night", 1, {}) : encoder.image(blackStill(), 1, {});
            });
    }
    // Compared exactly, unlike the batch results: each request runs on one thread with the same
    // input, so sharing the encoder must not change a single bit.
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], i % 2 ? text : image) << i;
}

} // namespace
} // namespace quorv
