// Links the application's QML module into every test program, as main.cpp does for the
// application.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)
