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

class HZXControlLabelView;
class QRVNButtonSimple;

class HZXSnapshotPadMessageView : public QWidget, public QRVNButtonDelegate {
public:
    explicit HZXSnapshotPadMessageView(QWidget* parent = nullptr);

    bool savingAllowed() const { return savingAllowed_; }
    void setSavingAllowed(bool allowed);
    // Opens the help page in the desktop's browser.
    void helpLinkClickHandler();
    void buttonClicked(QRVNButtonSimple* button) override;
    // The help page: the help site (the "HelpSiteAddress" setting) followed by the page's path.
    static QUrl helpPageURL();

    HZXControlLabelView* label() const { return label_.data(); }
    QRVNButtonSimple* helpLink() const { return helpLink_.data(); }
    const std::array<QLabel*, 4>& arrowViews() const { return arrowViews_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QPointer<HZXControlLabelView> label_;
    QPointer<QRVNButtonSimple> helpLink_;
    std::array<QLabel*, 4> arrowViews_{};
    bool savingAllowed_ = false;
};
