// The state of one metadata card: its general rows from the clip, its sections from the
// clip's metadata, and which sections are open. Summary sections open when the card
// appears, and again when the field count changes while every section is closed; the
// user's choice stands otherwise. A new card (a reopened page) starts anew.
#pragma once

#include "App/Model/MetadataGroups.h"
#include "App/Model/Values/Clip.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorv {

class MetadataCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // AppModel.clipMetadata: a mediaMetadata, or undefined.
    Q_PROPERTY(QVariant metadata READ metadata WRITE setMetadata NOTIFY metadataChanged)
    Q_PROPERTY(quorv::qml::Clip clip READ clip WRITE setClip NOTIFY clipChanged)
    // [{name, fields: [{label, value}]}] in display order.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY metadataChanged)
    Q_PROPERTY(int fieldCount READ fieldCount NOTIFY metadataChanged)
    Q_PROPERTY(QStringList expanded READ expanded NOTIFY expandedChanged)
    // [{label, value}]: the seven rows read from the clip record.
    Q_PROPERTY(QVariantList generalRows READ generalRows NOTIFY clipChanged)
    // The line shown instead of sections when there are none; empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    explicit MetadataCardState(QObject* parent = nullptr);

    QVariant metadata() const { return metadata_; }
    void setMetadata(const QVariant& metadata);
    const qml::Clip& clip() const { return clip_; }
    void setClip(const qml::Clip& clip);
    QVariantList groups() const;
    int fieldCount() const;
    QStringList expanded() const { return expanded_; }
    QVariantList generalRows() const;
    QString notice() const;

    // The card came on screen: the summary sections open, any earlier choice is dropped.
    Q_INVOKABLE void appear();
    // The section's disclosure control was used.
    Q_INVOKABLE void setOpen(const QString& section, bool open);

    // The capture date as the card shows it: the locale's long date, then its time with
    // seconds but without the zone, in local time.
    static QString captureText(double secondsSince1970, const QLocale& locale);

signals:
    void metadataChanged();
    void clipChanged();
    void expandedChanged();
    void noticeChanged();

private:
    void expandSummaries();

    QVariant metadata_;
    // The stored fields' count; none without metadata.
    std::optional<std::size_t> storedCount_;
    std::vector<MetadataGroup> groups_;
    qml::Clip clip_;
    QStringList expanded_;
};

} // namespace quorv
