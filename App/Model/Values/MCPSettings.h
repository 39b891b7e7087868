// The agent server's port and auto-start as the settings sheet edits them.
#pragma once

#include "QuorvCore/Agent/MCPSettings.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

// A value type, so QML edits a copy and writes it back to the property it came from; C++ takes the
// edited settings out with record().
class MCPSettings {
    Q_GADGET
    QML_VALUE_TYPE(mcpSettings)
    Q_PROPERTY(qint64 port READ port WRITE setPort)
    Q_PROPERTY(bool autoStart READ autoStart WRITE setAutoStart)
    Q_PROPERTY(QString url READ url)

public:
    MCPSettings() = default;
    explicit MCPSettings(quorv::MCPSettings record) : record_(std::move(record)) {}

    const quorv::MCPSettings& record() const { return record_; }

    qint64 port() const;
    void setPort(qint64 value);
    bool autoStart() const;
    void setAutoStart(bool value);
    // Asked of the core record rather than stored here, so the property has no setter.
    QString url() const;
    // The client snippets for these settings.
    Q_INVOKABLE QString codexConfiguration() const;
    // Invokable rather than a property, so QML calls it with parentheses.
    Q_INVOKABLE QString claudeConfiguration() const;
    Q_INVOKABLE QString hermesConfiguration() const;

    friend bool operator==(const MCPSettings&, const MCPSettings&) = default;

private:
    quorv::MCPSettings record_;
};

} // namespace quorv::qml
