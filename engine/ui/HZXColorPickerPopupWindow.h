#pragma once
// A colour picker popup: a frameless tool window of a fixed size, shown centred on a screen point. It hides
// itself when it loses activation (another window becomes active, a click elsewhere) and when the
// application is deactivated (both also when asked). It never appears in a window list. Main thread.

#include <QSize>
#include <QWidget>

class HZXColorPickerPopupWindow : public QWidget {
public:
    explicit HZXColorPickerPopupWindow(QSize size, QWidget* parent = nullptr);

    QSize fixedSize() const { return size_; }
    // Does nothing while visible; otherwise places the window centred on the point, shows and activates it.
    void showAtPoint(QPoint screenPoint);
    void hide();
    // A window that does not activate (the quick popup, shown under a drag that the picker's own window
    // keeps) neither takes activation nor hides on losing it; the picker hides it on release.
    void setActivates(bool activates);
    bool activates() const { return activates_; }

protected:
    bool event(QEvent* event) override;

private:
    QSize size_;
    bool activates_ = true;
};
