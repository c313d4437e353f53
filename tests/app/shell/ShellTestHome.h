#pragma once
// A home of the test process's own under the tests' scratch folder: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME
// point into it, so no test reads or writes the user's settings, library or mappings. Made first in main,
// before anything reads those; the folder goes with the returned object.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

inline std::unique_ptr<QTemporaryDir> makeShellTestHome(const QString& name) {
    const QByteArray root = qgetenv("VEXEL_TEST_TMP").isEmpty() ? QDir::tempPath().toLocal8Bit() : qgetenv("VEXEL_TEST_TMP");
    QDir().mkpath(QString::fromLocal8Bit(root));
    auto home = std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(root) + "/" + name + "-XXXXXX");
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home->path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home->path() + "/data").toLocal8Bit());
    return home;
}
