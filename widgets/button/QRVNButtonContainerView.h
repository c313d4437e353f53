#pragma once
// The content view of a simple button: holds the title field and the image view (and any views an owner
// adds), takes no mouse input of its own so presses reach the button. GUI thread.

#include <QWidget>

class QRVNButtonContainerView : public QWidget {
public:
    explicit QRVNButtonContainerView(QWidget* parent = nullptr);
};
