#pragma once
// A themed button that pops up a menu of video sources: the view side of a video-input presenter. The menu
// holds one item per source in the presenter's order; the selected item alone carries the check mark, and
// its title is the button's tool tip (empty when the index lies past the end). Choosing an item selects it
// and fires the button's click handling and the selection handler once; selecting from the presenter fires
// nothing. Main thread.

#include "engine/render/video_in/HZXVideoInputStatePresenterView.h"
#include "widgets/button/QRVNButtonSimple.h"

#include <QMenu>

#include <functional>
#include <memory>

class HZXVideoSourcePickerIconOnly : public QRVNButtonSimple, public HZXVideoInputStatePresenterView {
public:
    explicit HZXVideoSourcePickerIconOnly(std::shared_ptr<QRVNButtonTheme> theme = nullptr, QWidget* parent = nullptr);

    void addItemWithTitle(const QString& title) override;
    void removeItemAtIndex(int index) override;
    void selectItemAtIndex(int index) override;
    int indexOfSelectedItem() const override { return selectedIndex_; }
    void setSelectionHandler(std::function<void()> handler) override { selectionHandler_ = std::move(handler); }

    QMenu* popupMenu() { return &popupMenu_; }
    // The title of the selected item; empty when the index is not below the item count.
    QString getSelectedTitle() const;
    virtual void updateTitle();

    // Pops the menu up with the selected item over the point 10 above the bottom-left corner's height from
    // the top (the button's own click handling does not run).
    void mouseDown(QMouseEvent* event) override;
    void handleMenuClick(QAction* item);

private:
    void updateItemStates();

    QMenu popupMenu_;
    int selectedIndex_ = 0;
    std::function<void()> selectionHandler_;
};
