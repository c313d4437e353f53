#pragma once
// The hint over a disabled snapshot pad: "Save a Snapshot before using the XY-Pad", a link to the help
// page about it, and four arrows pointing at the Save buttons (shown only while saving is allowed).
// Main thread.
#include "engine/ui/HZXControlLabelView.h"
#include "widgets/button/QRVNButtonDelegate.h"
#include "widgets/button/QRVNButtonSimple.h"

#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>

class HZXControlLabelView;
class QRVNButtonSimple;

class HZXSnapshotPadMessageView : public QWidget, public QRVNButtonDelegate {
public:
    explicit HZXSnapshotPadMessageView(QWidget* parent = nullptr);

    bool savingAllowed() const { return savingAllowed_; }
    void setSavingAllowed(bool allowed);
    // Opens the help page with the desktop's URL handler.
    void helpLinkClickHandler();
    void buttonClicked(QRVNButtonSimple* button) override;
    // The help page, as the application's locator answers it when the link is clicked; empty without one.
    // While it is empty the link is shown disabled.
    static QUrl helpPageURL();
    using HelpPageLocator = std::function<QUrl()>;
    static void setHelpPageLocator(HelpPageLocator locator);

    HZXControlLabelView* label() const { return label_.data(); }
    QRVNButtonSimple* helpLink() const { return helpLink_.data(); }
    const std::array<QLabel*, 4>& arrowViews() const { return arrowViews_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layOut();

    QPointer<HZXControlLabelView> label_;
    QPointer<QRVNButtonSimple> helpLink_;
    std::array<QLabel*, 4> arrowViews_{};
    bool savingAllowed_ = false;
};
