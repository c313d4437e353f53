#pragma once
// The popup's page stack: the last page is the one shown, filling the navigation view. The navigation owns
// the pages on its stack; a page popped or dropped by a reset is deleted once control returns to the event
// loop, unless it is pushed again first (the browse page is reused that way). GUI thread.

#include "remote_ui/rc/QRVNRCNavigationView.h"

#include <QPointer>

#include <vector>

class QRVNRCNavigation {
public:
    QRVNRCNavigation();
    ~QRVNRCNavigation();
    QRVNRCNavigation(const QRVNRCNavigation&) = delete;
    QRVNRCNavigation& operator=(const QRVNRCNavigation&) = delete;

    // The content view; whoever adds it to a window owns it.
    QRVNRCNavigationView* view() const { return contentView_; }
    // Hides the current page and shows this one on top; none is not added.
    void navigateTo(QWidget* page);
    // Only with more than one page: drops the current one and shows the one below.
    void navigateBack();
    // Hides the current page and empties the stack.
    void resetStack();
    QWidget* currentView() const { return stack_.empty() ? nullptr : stack_.back().data(); }
    bool canNavigateBack() const { return stack_.size() > 1; }
    std::size_t depth() const { return stack_.size(); }

    void transitionAwayFromView(QWidget* page);
    void transitionToView(QWidget* page);
    void addViewInScrollView(QWidget* page);

private:
    void release(QWidget* page);
    void deleteReleased();

    QPointer<QRVNRCNavigationView> contentView_;
    std::vector<QPointer<QWidget>> stack_;
    std::vector<QPointer<QWidget>> released_;
};
