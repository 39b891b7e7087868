/*
 * Runs queued jobs in order on one thread: enqueue adds a job under the lock and wakes serve,
 * which takes it out and calls it unlocked.
 */
#include "App/Model/CatalogueWorker.h"

namespace quorv {

CatalogueWorker::CatalogueWorker(QObject* context) : context_(context), thread_([this] { serve(); }) {}

CatalogueWorker::~CatalogueWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void CatalogueWorker::submit(std::function<void()> call)
{
    enqueue([call = std::move(call)] {
        // An exception leaving the job would escape the thread and end the process.
        try {
            call();
        } catch (...) {
        }
    });
}

void CatalogueWorker::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void CatalogueWorker::serve()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // With stopping_ set and three jobs queued, all three run before this returns.
            if (queue_.empty())
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

} // namespace quorv
