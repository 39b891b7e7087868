/*
 * Decodes stills on one background thread and keeps them in a least-recently-used cache. request()
 * answers from the cache on the caller's thread or queues a Request; decodeLoop() takes requests
 * in order, checks the cache again and lets serve() decode, store and deliver. The loader's mutex
 * guards the queue, the cache, the statistics and each request's state, while a request's own
 * mutex guards its completion. Neither decoding nor a completion runs under the loader's mutex.
 */
#include "App/Model/ThumbnailLoader.h"

#include <QDir>
#include <QImageReader>

#include <algorithm>
#include <cstdio>

namespace quorv {

namespace {

// Called once from the constructor, so the message appears once per loader and not for each still.
bool jpegSupported()
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    if (formats.contains("jpeg"))
        return true;
    std::fputs("Quorvane: this Qt has no JPEG image reader (the qjpeg image-format plugin); "
               "stills are shown as placeholders.\n",
               stderr);
    return false;
}

QString absolute(const QString& path)
{
    return QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
}

} // namespace

// Shared by the caller and the queue, so it stays alive whichever lets go first.
class ThumbnailLoader::Request {
public:
    enum class State { queued, decoding, done, cancelled };

    // The key is built from the member because the parameter has already been moved from; path
    // must therefore stay declared before key.
    Request(QString path, int size, Completion completion)
        : path(std::move(path)), size(size), key(ThumbnailLoader::key(this->path, size)),
          completion_(std::move(completion))
    {
    }

    const QString path;
    const int size;
    const QString key;
    State state = State::queued; // guarded by the loader's mutex

    // Runs the completion once, unless withdrawn.
    void deliver(const QImage& image)
    {
        std::lock_guard lock(mutex_);
        if (!completion_)
            return;
        // Emptied before the call, so a second delivery finds nothing. The mutex stays held during
        // the call, so a completion must not cancel its own request: withdraw() would lock the
        // same mutex again.
        const Completion completion = std::move(completion_);
        completion_ = nullptr;
        completion(image);
    }

    // Waits for a delivery in progress; afterwards the completion never runs.
    void withdraw()
    {
        std::lock_guard lock(mutex_);
        completion_ = nullptr;
    }

private:
    // Guards completion_, and is held while it runs.
    std::mutex mutex_;
    Completion completion_;
};

ThumbnailLoader::ThumbnailLoader() : ThumbnailLoader(Options{}) {}

// The thread starts inside this initializer list, so the members that decodeLoop() uses must be
// declared before decoder_.
ThumbnailLoader::ThumbnailLoader(Options options)
    : options_(std::move(options)), canDecodeJPEG_(jpegSupported()),
      decoder_([this](std::stop_token stop) { decodeLoop(stop); })
{
}

ThumbnailLoader::~ThumbnailLoader()
{
    // The stop wakes a waiting decoder. Requests still queued are worked off before the thread
    // ends, so the join waits for them; cancelled ones are skipped.
    decoder_.request_stop();
    decoder_.join();
}

// "/a/b.jpg" at 720 gives "/a/b.jpg@720", so each size of a still is cached on its own.
QString ThumbnailLoader::key(const QString& path, int size)
{
    return absolute(path) + QLatin1Char('@') + QString::number(size);
}

std::shared_ptr<ThumbnailLoader::Request> ThumbnailLoader::request(const QString& path, int size,
                                                                   Completion completion)
{
    auto request = std::make_shared<Request>(absolute(path), size, std::move(completion));
    QImage cached;
    {
        std::lock_guard lock(mutex_);
        // Once the queue is empty, each request has been counted as exactly one of hit, decode or
        // cancellation.
        ++statistics_.requests;
        const std::optional<QImage> hit = lookUp(request->key);
        if (!hit) {
            queue_.push_back(request);
            queued_.notify_one();
            return request;
        }
        ++statistics_.hits;
        request->state = Request::State::done;
        cached = *hit;
    }
    // On a hit the completion runs on the caller's thread, before request() returns.
    request->deliver(cached);
    return request;
}

// A decode that has started is not interrupted and its image may still be cached; only the
// completion is withdrawn. Once this returns, the completion is neither running nor going to run.
void ThumbnailLoader::cancel(const std::shared_ptr<Request>& request)
{
    {
        std::lock_guard lock(mutex_);
        if (request->state == Request::State::queued) {
            // Left in the queue; the decoder skips it.
            request->state = Request::State::cancelled;
            ++statistics_.cancellations;
        }
    }
    request->withdraw();
}

void ThumbnailLoader::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
    recent_.clear();
    statistics_.cachedBytes = 0;
    statistics_.cachedCount = 0;
    // Marks a decode in progress as outdated: serve() still delivers its image but does not put it
    // into the emptied cache.
    ++epoch_;
}

ThumbnailLoader::Statistics ThumbnailLoader::statistics() const
{
    std::lock_guard lock(mutex_);
    return statistics_;
}

void ThumbnailLoader::decodeLoop(std::stop_token stop)
{
    while (true) {
        std::shared_ptr<Request> request;
        std::uint64_t epoch = 0;
        {
            std::unique_lock lock(mutex_);
            // The wait returns the predicate's value even after a stop, so the loop ends only when
            // the queue is empty.
            if (!queued_.wait(lock, stop, [&] { return !queue_.empty(); }))
                return;
            request = std::move(queue_.front());
            queue_.pop_front();
            if (request->state == Request::State::cancelled)
                continue;
            // An earlier request for the same key may have filled the entry meanwhile.
            if (const std::optional<QImage> hit = lookUp(request->key)) {
                ++statistics_.hits;
                request->state = Request::State::done;
                lock.unlock();
                request->deliver(*hit);
                continue;
            }
            ++statistics_.decodes;
            request->state = Request::State::decoding;
            // Noted under the same lock that starts the decode, so any later clear() shows up as a
            // difference in serve().
            epoch = epoch_;
        }
        serve(*request, epoch);
    }
}

void ThumbnailLoader::serve(Request& request, std::uint64_t epoch)
{
    if (options_.decodeStarting)
        options_.decodeStarting(request.path);
    const QImage image = decode(request.path, request.size);
    {
        std::lock_guard lock(mutex_);
        // A failed decode is not cached, so the next request for that still tries again. Its
        // requester gets the null image.
        if (!image.isNull() && epoch == epoch_)
            insert(request.key, image);
        request.state = Request::State::done;
    }
    request.deliver(image);
}

QImage ThumbnailLoader::decode(const QString& path, int size) const
{
    if (!canDecodeJPEG_ || size <= 0)
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The scaled size applies before the orientation is, so the longer edge is the same.
    const QSize stored = reader.size();
    // Stored at 6000 by 4000, a still is read at 720 by 480 for size 720. Smaller ones are not
    // enlarged, and one whose size cannot be read in advance is decoded unscaled.
    if (stored.isValid() && (stored.width() > size || stored.height() > size)) {
        const QSize scaled = stored.scaled(size, size, Qt::KeepAspectRatio);
        // An extremely long picture, such as 10000 by 5, would otherwise scale to a height of 0.
        reader.setScaledSize(QSize(std::max(1, scaled.width()), std::max(1, scaled.height())));
    }
    return reader.read();
}

std::optional<QImage> ThumbnailLoader::lookUp(const QString& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return std::nullopt;
    // Moves the entry to the front as the most recently used. splice keeps list iterators valid,
    // so the one stored in entries_ still fits.
    recent_.splice(recent_.begin(), recent_, found->second);
    return found->second->image;
}

// Needs the loader's mutex held, as lookUp() does. entries_ and recent_ always change together,
// and the cached count and bytes follow them.
void ThumbnailLoader::insert(const QString& key, const QImage& image)
{
    if (const auto found = entries_.find(key); found != entries_.end()) {
        statistics_.cachedBytes -= found->second->image.sizeInBytes();
        --statistics_.cachedCount;
        recent_.erase(found->second);
        entries_.erase(found);
    }
    recent_.push_front(Entry{key, image});
    entries_.emplace(key, recent_.begin());
    statistics_.cachedBytes += image.sizeInBytes();
    ++statistics_.cachedCount;
    // Drops the least recently used entries until both limits hold. An image larger than the byte
    // limit on its own is dropped again at once.
    while (!recent_.empty() &&
           (statistics_.cachedCount > options_.countLimit || statistics_.cachedBytes > options_.costLimitBytes)) {
        const Entry& oldest = recent_.back();
        statistics_.cachedBytes -= oldest.image.sizeInBytes();
        --statistics_.cachedCount;
        // oldest refers into recent_, so its key must be used before pop_back() destroys the
        // entry.
        entries_.erase(oldest.key);
        recent_.pop_back();
    }
}

} // namespace quorv
