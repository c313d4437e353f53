#pragma once
// Where the program finds what it ships beside itself: <program folder>/../share/vexel/, in the build
// tree (build/bin, build/share/vexel) as after `cmake --install` (<prefix>/bin, <prefix>/share/vexel).
// Images missing from the folder are drawn here instead, so the program runs from a bare build. GUI thread.

#include <QImage>
#include <QString>

class VexelResources {
public:
    // <program folder>/../share/vexel (VEXEL_RESOURCE_DIR overrides it, for tests).
    static QString resourceDirectory();
    // The path of a resource below that folder, whether or not it exists.
    static QString path(const QString& relative);
    // The image "<name>.png" of the folder, or the drawn stand-in of that name when the file is missing or
    // unreadable ("defaultPatchPreview", "splashScreen", "toolbarLogo", "iconSave", "iconCopy", "iconHelp",
    // "panelBackgroundPattern", "knobTexture"); a null image for any other name.
    static QImage image(const QString& name);
    // The bundle's short version text ("1.0.0" style).
    static QString shortVersion();
};
