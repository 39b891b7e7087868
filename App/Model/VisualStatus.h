// The search bar's visual status: whether visual mode is on (the row and the field's prompt),
// the row's text and button, and the progress bar of a running preparation. Recomputed on
// the model's mode, preparation, progress and still-count signals.
#pragma once

#include "App/Model/ModelObserver.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class VisualStatus : public ModelObserver {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool visualMode READ visualMode NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(double progressTotal READ progressTotal NOTIFY changed)

public:
    struct Values {
        bool visualMode = false;
        bool showsProgress = false;
        QString text;
        QString buttonTitle;
        double progressValue = 0;
        double progressTotal = 1;

        bool operator==(const Values&) const = default;
    };

    explicit VisualStatus(QObject* parent = nullptr);

    // The values for a mode, a preparation state, its progress and the stills searchable now.
    static Values describe(const QString& mode, bool preparing, const quorv::VisualProgress& progress,
                           qint64 indexedFrames);

    // The mode is "visual"; any other value is metadata mode.
    bool visualMode() const { return values_.visualMode; }
    // In visual mode while a preparation runs.
    bool showsProgress() const { return values_.showsProgress; }
    const QString& text() const { return values_.text; }
    const QString& buttonTitle() const { return values_.buttonTitle; }
    // Stills done, of the larger of the total and 1.
    double progressValue() const { return values_.progressValue; }
    double progressTotal() const { return values_.progressTotal; }

    // The row's button: pauses a running preparation, else starts one.
    Q_INVOKABLE void act();

signals:
    void changed();

private:
    void recompute() override;

    Values values_;
};

} // namespace quorv
