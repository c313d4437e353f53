#pragma once
// The desktop's file manager and web browser. A file is shown selected through the file manager's
// org.freedesktop.FileManager1 ShowItems call on the session bus; without such a service (or when the call
// fails) its folder is opened instead. Pages open in the default browser. GUI thread.

#include "engine/ui/browser/HZXBrowseWorkspace.h"

class HZXDesktopWorkspace : public HZXBrowseWorkspace {
public:
    void revealFile(const QString& path) override;
    void openURL(const QUrl& url) override;
};
