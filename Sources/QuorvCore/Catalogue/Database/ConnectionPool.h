// The catalogue's connections on one database file in write-ahead-log mode: one writer
// connection whose transactions are serialised, and up to `readerCount` reader connections
// (opened on demand, queries only) whose read transactions run beside each other and beside
// the writer, each seeing the last committed state when it began.
#pragma once

#include "QuorvCore/Catalogue/Database/Connection.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorv {

class ConnectionPool {
public:
    struct Options {
        // How long a statement retries while another process holds the file lock.
        std::chrono::milliseconds busyTimeout{5000};
        int readerCount = 4;
    };

    // Opens the writer (creating the file when missing) and switches the file to WAL.
    // Throws DatabaseError.
    ConnectionPool(std::filesystem::path file, Options options);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // Runs the work in one read transaction on a reader; waits while every reader is busy.
    void read(const std::function<void(Connection&)>& work);

    // Runs the work in one BEGIN IMMEDIATE transaction on the writer: committed when the
    // work returns, rolled back when it throws (the exception then propagates).
    void write(const std::function<void(Connection&)>& work);

    // Runs the work on the writer outside any transaction, for work that manages its own
    // transactions (migrations).
    void withWriter(const std::function<void(Connection&)>& work);

    const std::filesystem::path& file() const noexcept { return file_; }

private:
    std::unique_ptr<Connection> borrowReader();
    void returnReader(std::unique_ptr<Connection> reader);

    const std::filesystem::path file_;
    const Options options_;

    // Serialises every use of the writer connection.
    std::mutex writerMutex_;
    std::unique_ptr<Connection> writer_;

    // Guards the idle readers and the count of opened ones.
    std::mutex readersMutex_;
    std::condition_variable readerReturned_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
    int openReaders_ = 0;
};

} // namespace quorv
