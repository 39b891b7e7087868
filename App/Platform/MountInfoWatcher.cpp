/*
 * Keeps a mount table file open and compares its text after each kernel flag. The constructor
 * stores a first reading and then arms the notifier; onFlagged() reads again and emits changed()
 * only for different text.
 */
#include "App/Platform/MountInfoWatcher.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace quorv {

MountInfoWatcher::MountInfoWatcher(const QString& mountInfoPath, QObject* parent)
    : QObject(parent)
{
    fd_ = ::open(QFile::encodeName(mountInfoPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // The first reading is the baseline; without it the first flag would be compared with an empty
    // text.
    lastTable_ = readTable();
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Exception);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &MountInfoWatcher::onFlagged);
}

MountInfoWatcher::~MountInfoWatcher()
{
    // The notifier must go before the descriptor is closed, or it would still be watching a closed
    // number.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void MountInfoWatcher::onFlagged()
{
    std::string table = readTable();
    if (table == lastTable_)
        return;
    lastTable_ = std::move(table);
    emit changed();
}

std::string MountInfoWatcher::readTable() const
{
    std::string table;
    // The descriptor stays open between readings, so each one has to start again from the
    // beginning.
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        return table;
    std::array<char, 16384> buffer;
    for (;;) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count > 0)
            table.append(buffer.data(), static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    return table;
}

} // namespace quorv
