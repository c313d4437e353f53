/*
 * Starts at zero size; the button's layout step places it later.
 */
#include "widgets/button/QRVNButtonContainerView.h"

QRVNButtonContainerView::QRVNButtonContainerView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}
