/*
 * Passes edits into the wrapped record and reads everything back from it. The address and the
 * client configurations are asked of the record at each call, so nothing here needs refreshing
 * after a setter runs.
 */
#include "App/Model/Values/MCPSettings.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

qint64 MCPSettings::port() const
{
    return record_.port;
}

void MCPSettings::setPort(qint64 value)
{
    record_.port = value;
}

bool MCPSettings::autoStart() const
{
    return record_.autoStart;
}

void MCPSettings::setAutoStart(bool value)
{
    record_.autoStart = value;
}

QString MCPSettings::url() const
{
    return text(record_.url());
}

QString MCPSettings::codexConfiguration() const
{
    return text(record_.codexConfiguration());
}

QString MCPSettings::claudeConfiguration() const
{
    return text(record_.claudeConfiguration());
}

QString MCPSettings::hermesConfiguration() const
{
    return text(record_.hermesConfiguration());
}

} // namespace quorv::qml
