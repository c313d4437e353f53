// Renderer tests: a GUI application on an X display (xvfb, QT_QPA_PLATFORM=xcb) for the core-profile
// context; the user's settings go to a private folder.
#include "foundation/utils/QRVNDispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const char* tmp = std::getenv("VEXEL_TEST_TMP");
    QString base = QDir(tmp ? tmp : QDir::tempPath()).filePath("renderer-settings-XXXXXX");
    QByteArray pattern = base.toLocal8Bit();
    QDir().mkpath(QFileInfo(base).path());
    if (char* made = mkdtemp(pattern.data())) setenv("XDG_CONFIG_HOME", made, 1);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("VexelTests");
    QCoreApplication::setApplicationName("RendererTests");
    QRVNDispatch::markMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
