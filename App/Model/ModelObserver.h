// Base of the window's small state helpers: holds the model (set from QML) and calls
// recompute() whenever one of the model's signals that the helper names fires.
#pragma once

#include "App/Model/AppModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>
#include <vector>

namespace quorv {

class ModelObserver : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(quorv::AppModel* model READ model WRITE setModel NOTIFY modelChanged)

public:
    using Signal = void (AppModel::*)();

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);

signals:
    void modelChanged();

protected:
    ModelObserver(std::initializer_list<Signal> inputs, QObject* parent);
    // Reads the model (null before it is set) and publishes what changed.
    virtual void recompute() = 0;

private:
    std::vector<Signal> inputs_;
    QPointer<AppModel> model_;
};

} // namespace quorv
