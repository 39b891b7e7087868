// The sidebar's preparation status: its dot, title and either the busy lines (progress of
// the run with "Pause" / "Resume") or the idle lines (the library's size). Recomputed on the
// model's progress, pause and snapshot signals; `changed` fires only when a value changed.
#pragma once

#include "App/Model/ModelObserver.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class PreparationStatus : public ModelObserver {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool dotMuted READ dotMuted NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(double progressTotal READ progressTotal NOTIFY changed)
    Q_PROPERTY(QString readyLine READ readyLine NOTIFY changed)
    Q_PROPERTY(QString queueLine READ queueLine NOTIFY changed)
    Q_PROPERTY(QString currentItem READ currentItem NOTIFY changed)
    Q_PROPERTY(QString libraryLine READ libraryLine NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)

public:
    explicit PreparationStatus(QObject* parent = nullptr);

    // Running or paused: the busy lines; otherwise the idle lines.
    bool busy() const { return values_.busy; }
    // Paused with no run.
    bool dotMuted() const { return values_.dotMuted; }
    const QString& title() const { return values_.title; }
    // Ready plus failed clips, of all clips (1 for an empty snapshot).
    double progressValue() const { return values_.progressValue; }
    double progressTotal() const { return values_.progressTotal; }
    const QString& readyLine() const { return values_.readyLine; }
    // Empty unless the run added at least one clip.
    const QString& queueLine() const { return values_.queueLine; }
    // The clip being prepared, else the folder being scanned.
    const QString& currentItem() const { return values_.currentItem; }
    const QString& libraryLine() const { return values_.libraryLine; }
    const QString& buttonTitle() const { return values_.buttonTitle; }

    // "Pause" / "Resume": reads the progress when clicked, pauses a run or starts one with
    // discovery.
    Q_INVOKABLE void pauseOrResume();

signals:
    void changed();

private:
    struct Values {
        bool busy = false;
        bool dotMuted = false;
        QString title;
        double progressValue = 0;
        double progressTotal = 1;
        QString readyLine;
        QString queueLine;
        QString currentItem;
        QString libraryLine;
        QString buttonTitle;

        bool operator==(const Values&) const = default;
    };

    void recompute() override;

    Values values_;
};

} // namespace quorv
