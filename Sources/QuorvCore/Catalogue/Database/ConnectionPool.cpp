#include "QuorvCore/Catalogue/Database/ConnectionPool.h"

#include <algorithm>
#include <utility>

namespace quorv {

namespace {

// Runs the work between `begin` and COMMIT; any exception rolls back and propagates.
void inTransaction(Connection& connection, std::string_view begin, const std::function<void(Connection&)>& work)
{
    connection.executeScript(begin);
    try {
        work(connection);
        connection.executeScript("COMMIT");
    } catch (...) {
        try {
            connection.executeScript("ROLLBACK");
        } catch (...) {
            // A failed COMMIT or statement may already have ended the transaction.
        }
        throw;
    }
}

} // namespace

ConnectionPool::ConnectionPool(std::filesystem::path file, Options options)
    : file_(std::move(file))
    , options_(options)
    , writer_(std::make_unique<Connection>(file_, options.busyTimeout))
{
    writer_->executeScript("PRAGMA journal_mode=WAL");
    // A savepoint keeps the original of every page it changes in a statement journal, a
    // temporary file once it outgrows a small buffer; a scan batch takes a savepoint per file,
    // and writing those journals cost more than the catalogue's own writes. In memory, a
    // journal holds at most the pages one savepoint or statement changes.
    writer_->executeScript("PRAGMA temp_store=MEMORY");
}

ConnectionPool::~ConnectionPool() = default;

void ConnectionPool::read(const std::function<void(Connection&)>& work)
{
    std::unique_ptr<Connection> reader = borrowReader();
    try {
        inTransaction(*reader, "BEGIN DEFERRED", work);
    } catch (...) {
        returnReader(std::move(reader));
        throw;
    }
    returnReader(std::move(reader));
}

void ConnectionPool::write(const std::function<void(Connection&)>& work)
{
    std::lock_guard lock(writerMutex_);
    inTransaction(*writer_, "BEGIN IMMEDIATE", work);
}

void ConnectionPool::withWriter(const std::function<void(Connection&)>& work)
{
    std::lock_guard lock(writerMutex_);
    work(*writer_);
}

std::unique_ptr<Connection> ConnectionPool::borrowReader()
{
    std::unique_lock lock(readersMutex_);
    readerReturned_.wait(lock, [&] { return !idleReaders_.empty() || openReaders_ < std::max(options_.readerCount, 1); });
    if (!idleReaders_.empty()) {
        std::unique_ptr<Connection> reader = std::move(idleReaders_.back());
        idleReaders_.pop_back();
        return reader;
    }
    ++openReaders_;
    lock.unlock();
    try {
        return std::make_unique<Connection>(file_, options_.busyTimeout, Connection::Access::readOnlyQueries);
    } catch (...) {
        lock.lock();
        --openReaders_;
        readerReturned_.notify_one();
        throw;
    }
}

void ConnectionPool::returnReader(std::unique_ptr<Connection> reader)
{
    {
        std::lock_guard lock(readersMutex_);
        idleReaders_.push_back(std::move(reader));
    }
    readerReturned_.notify_one();
}

} // namespace quorv
