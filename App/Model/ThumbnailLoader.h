// Decodes still files into downscaled images on one decoder thread and keeps them in a
// bounded in-memory cache, so drawing never decodes and the main thread never waits.
//
// Key of an entry: the absolute file path, "@", the requested longer edge in pixels. The
// cache evicts the least recently used entries while it holds more than `countLimit`
// entries or more than `costLimitBytes` of pixels (`QImage::sizeInBytes()`). Failures are
// never stored: a missing file is read again on the next request. `clear()` empties the
// cache and bumps an epoch, so a decode already running when the library changed does not
// put its (possibly outdated) picture back.
//
// Made once by main() and handed to the model and the image provider; no singleton.
#pragma once

#include <QImage>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace quorv {

class ThumbnailLoader {
public:
    struct Options {
        std::int64_t costLimitBytes = 96LL * 1024 * 1024;
        int countLimit = 160;
        // Called on the decoder thread just before a file is read (tests hold decodes here).
        std::function<void(const QString& path)> decodeStarting;
    };

    // Counters since construction; every request ends as exactly one hit, decode or
    // cancellation (a failed decode counts as a decode).
    struct Statistics {
        std::int64_t requests = 0;
        std::int64_t hits = 0;
        std::int64_t decodes = 0;
        std::int64_t cancellations = 0;
        std::int64_t cachedBytes = 0;
        int cachedCount = 0;
    };

    // Receives the image (null when the file could not be decoded). Runs on the decoder
    // thread, or on the requesting thread when the image was already cached.
    using Completion = std::function<void(const QImage& image)>;

    class Request;

    ThumbnailLoader();
    explicit ThumbnailLoader(Options options);
    // Drops the queued requests without completing them and joins the decoder thread.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // The image of the file with its longer edge at most `size` pixels. A cached image
    // completes at once, before this returns; otherwise the request joins the decoder's
    // FIFO and completes there.
    std::shared_ptr<Request> request(const QString& path, int size, Completion completion);

    // Once this returns, the request's completion has run or never will. A request still
    // queued is dropped and counted as a cancellation; one being decoded finishes decoding
    // (and fills the cache) but is not delivered.
    void cancel(const std::shared_ptr<Request>& request);

    // Empties the cache; a decode in progress will not store its result.
    void clear();

    Statistics statistics() const;

    // The entry's key, as described above.
    static QString key(const QString& path, int size);

private:
    struct Entry {
        QString key;
        QImage image;
    };

    void decodeLoop(std::stop_token stop);
    // Decodes outside the lock; stores the result only if no clear() happened since `epoch`.
    void serve(Request& request, std::uint64_t epoch);
    QImage decode(const QString& path, int size) const;
    // Both under mutex_.
    std::optional<QImage> lookUp(const QString& key);
    void insert(const QString& key, const QImage& image);

    const Options options_;
    const bool canDecodeJPEG_;

    // Guards everything below.
    mutable std::mutex mutex_;
    std::condition_variable_any queued_;
    std::deque<std::shared_ptr<Request>> queue_;
    std::list<Entry> recent_; // most recently used first
    std::unordered_map<QString, std::list<Entry>::iterator> entries_;
    std::uint64_t epoch_ = 0;
    Statistics statistics_;

    std::jthread decoder_; // last: started after the state it uses
};

} // namespace quorv
