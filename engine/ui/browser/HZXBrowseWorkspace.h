#pragma once
// What the patch browser asks of the desktop: show a file in the file manager, open a web page in the
// user's browser. HZXDesktopWorkspace in the application, a recording one in tests. GUI thread.

#include <QString>
#include <QUrl>

class HZXBrowseWorkspace {
public:
    virtual ~HZXBrowseWorkspace() = default;
    virtual void revealFile(const QString& path) = 0;
    virtual void openURL(const QUrl& url) = 0;
};
