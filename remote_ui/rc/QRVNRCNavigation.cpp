/*
 * Works on two lists of guarded pointers, the stack and the released pages. Popping or resetting
 * detaches the page on show and puts dropped pages on the released list. The next push first takes
 * its own page off that list, then schedules the others for deletion; the destructor frees what is
 * left.
 */
#include "remote_ui/rc/QRVNRCNavigation.h"

#include <QLayout>

QRVNRCNavigation::QRVNRCNavigation() : contentView_(QRVNSetupView::create<QRVNRCNavigationView>()) {}

// Detached pages have no parent to free them, so they are deleted here. The content view is
// deleted only while it has no parent, since a parent widget frees it itself.
QRVNRCNavigation::~QRVNRCNavigation() {
    for (auto& page : stack_)
        delete page.data();
    for (auto& page : released_)
        delete page.data();
    if (contentView_ && !contentView_->parentWidget())
        delete contentView_.data();
}

void QRVNRCNavigation::transitionAwayFromView(QWidget* page) {
    if (!page)
        return;
    if (contentView_ && contentView_->layout())
        contentView_->layout()->removeWidget(page);
    page->hide();
    page->setParent(nullptr);
}

void QRVNRCNavigation::transitionToView(QWidget* page) {
    if (page)
        addViewInScrollView(page);
}

void QRVNRCNavigation::addViewInScrollView(QWidget* page) {
    if (!contentView_)
        return;
    page->setParent(contentView_);
    contentView_->layout()->addWidget(page);
    page->show();
}

void QRVNRCNavigation::navigateTo(QWidget* page) {
    if (!page)
        return;
    // Must come before deleteReleased(), or a page being reused would be shown and then deleted by
    // the event loop.
    std::erase_if(released_, [page](const QPointer<QWidget>& p) { return p.data() == page || !p; });
    deleteReleased();
    transitionAwayFromView(currentView());
    stack_.emplace_back(page);
    transitionToView(page);
}

void QRVNRCNavigation::navigateBack() {
    if (!canNavigateBack())
        return;
    QWidget* top = currentView();
    stack_.pop_back();
    transitionAwayFromView(top);
    release(top);
    transitionToView(currentView());
}

void QRVNRCNavigation::resetStack() {
    // Only the top page needs detaching: those below were detached by the push that covered them.
    transitionAwayFromView(currentView());
    for (auto& page : stack_)
        release(page.data());
    stack_.clear();
}

void QRVNRCNavigation::release(QWidget* page) {
    if (page)
        released_.emplace_back(page);
}

void QRVNRCNavigation::deleteReleased() {
    // The pages may be mid-event (a Back button's click): delete them from the event loop.
    for (auto& page : released_)
        if (page)
            page->deleteLater();
    released_.clear();
}
