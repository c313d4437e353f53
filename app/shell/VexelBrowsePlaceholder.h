#pragma once
// Holds the browse panel's place in the rack area until the patch browser exists: a plain panel that says
// so, and announces itself ready (HZX_BROWSE_VIEW_READY_NOTIFICATION) as soon as the event loop runs, so the
// launch goes on as it will with the real browser. GUI thread.

#include <QWidget>

inline constexpr const char* HZX_BROWSE_VIEW_READY_NOTIFICATION = "HZXBrowseViewReadyNotification";

class VexelBrowsePlaceholder : public QWidget {
public:
    explicit VexelBrowsePlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
