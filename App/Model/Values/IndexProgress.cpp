/*
 * Serves one progress record to QML: flags, counts and the elapsed time are returned as stored,
 * the current folder and clip pass through text(), and the scan warnings become a string list. No
 * ratio or remaining time is worked out here.
 */
#include "App/Model/Values/IndexProgress.h"

#include "App/Model/Values/QmlConversions.h"
#include <QStringList>

namespace quorv::qml {

namespace {

// Keeps the order and any duplicates; an empty vector gives an empty list.
QStringList textList(const std::vector<std::string>& values)
{
    QStringList list;
    for (const std::string& value : values)
        list.append(text(value));
    return list;
}

} // namespace

bool IndexProgress::discovering() const
{
    return record_.discovering;
}

bool IndexProgress::running() const
{
    return record_.running;
}

QString IndexProgress::currentFolder() const
{
    return text(record_.currentFolder);
}

QString IndexProgress::currentClip() const
{
    return text(record_.currentClip);
}

qint64 IndexProgress::discovered() const
{
    return record_.discovered;
}

qint64 IndexProgress::total() const
{
    return record_.total;
}

qint64 IndexProgress::ready() const
{
    return record_.ready;
}

qint64 IndexProgress::failures() const
{
    return record_.failures;
}

qint64 IndexProgress::processedThisRun() const
{
    return record_.processedThisRun;
}

qint64 IndexProgress::addedThisRun() const
{
    return record_.addedThisRun;
}

QStringList IndexProgress::scanWarnings() const
{
    // Converts all warnings on each read, so a view that indexes the property repeatedly repeats
    // that work.
    return textList(record_.scanWarnings);
}

double IndexProgress::elapsed() const
{
    return record_.elapsed;
}

} // namespace quorv::qml
