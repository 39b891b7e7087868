// Where the application's links go: the command line's link and every line another start
// hands over reach the model's openURL once the window is up (until then the latest one
// waits); every line from another start also raises the window, an empty one only that.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorv {

class AppModel;

class LinkRouter : public QObject {
    Q_OBJECT
public:
    explicit LinkRouter(AppModel& model, QObject* parent = nullptr);

    // The window is up; `raise` brings it to the front. Follows the waiting link.
    void windowShown(std::function<void()> raise);
    // A link of the command line, or a line of another start.
    void deliver(const QString& line);

private:
    AppModel& model_;
    std::function<void()> raise_;
    std::optional<QString> waiting_;
};

} // namespace quorv
