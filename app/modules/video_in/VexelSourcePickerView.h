#pragma once
// The source picker of a video module until the rack's own pickers (titled, and icon-only beside a
// jack) exist: a drop-down list whose items are the sources' names as plain text (names come from
// other programs and are never read as markup). Owned by the module's panel view; the presenter
// holds it weakly through a guard, so a panel freed first leaves the presenter talking to nothing.
// Main thread.
#include "engine/render/video_in/HZXVideoInputStatePresenterView.h"

#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QWidget;

class VexelSourcePickerView : public HZXVideoInputStatePresenterView {
public:
    // `iconOnly`: the narrow form beside a jack (items still carry their names).
    explicit VexelSourcePickerView(bool iconOnly);
    ~VexelSourcePickerView() override;

    void addItemWithTitle(const QString& title) override;
    void removeItemAtIndex(int index) override;
    void selectItemAtIndex(int index) override;
    int indexOfSelectedItem() const override;
    void setSelectionHandler(std::function<void()> handler) override;

    // The widget, for the module's layout; it is given to the panel view that shows it.
    QWidget* widget() const;
    bool isIconOnly() const { return iconOnly_; }
    // The items as shown, for tests and screenshots.
    QStringList titles() const;
    // What the user does: choose item `index` from the list.
    void choose(int index);

private:
    bool iconOnly_;
    QPointer<QComboBox> box_;
    std::shared_ptr<std::function<void()>> handler_ = std::make_shared<std::function<void()>>();
};
