#include "remote_ui/rc/QRVNRCNavigationView.h"

#include <QMouseEvent>
#include <QVBoxLayout>

void QRVNRCNavigationView::setup() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void QRVNRCNavigationView::mousePressEvent(QMouseEvent* event) {
    event->accept();   // taken here, so it never reaches the panel's background drag
}
