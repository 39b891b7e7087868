// The shotlist editor's rules over the stored shotlist it edits: the summary line (from the
// stored format, not the one being edited), whether it has entries, saving the details as
// typed, and the one save when the editor leaves the window. A collection id that is not among
// the model's collections (removed meanwhile) reads as none, both when comparing and when
// saving, so a leave never sends an id the catalogue would refuse with the whole write.
#pragma once

#include "App/Model/ModelObserver.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorv {

class ShotlistEditing : public ModelObserver {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString shotlistID READ shotlistID WRITE setShotlistID NOTIFY shotlistIDChanged)
    Q_PROPERTY(QVariant stored READ qmlStored NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool hasShots READ hasShots NOTIFY changed)
    Q_PROPERTY(bool clipRevealable READ clipRevealable NOTIFY changed)

public:
    explicit ShotlistEditing(QObject* parent = nullptr);

    const QString& shotlistID() const { return shotlistID_; }
    void setShotlistID(const QString& id);
    // The shotlist as stored, or none once it is gone.
    const std::optional<Shotlist>& stored() const { return stored_; }
    QVariant qmlStored() const;
    // "<count> shots · <length> · <stored format>".
    const QString& summary() const { return summary_; }
    bool hasShots() const { return hasShots_; }
    // The selected shot's clip has a source location to show in the file manager.
    bool clipRevealable() const { return clipRevealable_; }

    // Saves the details as typed ("" for no collection); the model validates.
    Q_INVOKABLE void save(const QString& title, const QString& collectionID, const QString& notes,
                          const QString& orientation);
    // Once per editor: saves when a detail differs from the stored shotlist (texts compared
    // in NFC) and the trimmed title is not blank; later calls do nothing.
    Q_INVOKABLE void leave(const QString& title, const QString& collectionID, const QString& notes,
                           const QString& orientation);
    // The back button: no shotlist open, then no shot selected.
    Q_INVOKABLE void back();
    // "Add new shots": no shot selected, so that a candidate's click appends.
    Q_INVOKABLE void addNewShots();
    // The inspector's clip actions on the selected shot's clip; nothing without one.
    Q_INVOKABLE void revealClip();
    Q_INVOKABLE void toggleClipFavorite();
    // The collection a save stores: none for "" and for an id not among the collections.
    std::optional<QString> savedCollection(const QString& collectionID) const;

signals:
    void shotlistIDChanged();
    void changed();

protected:
    void recompute() override;

private:
    bool differs(const QString& title, const QString& collectionID, const QString& notes,
                 const QString& orientation) const;

    QString shotlistID_;
    std::optional<Shotlist> stored_;
    QString summary_;
    bool hasShots_ = false;
    bool clipRevealable_ = false;
    bool left_ = false;
};

} // namespace quorv
