/*
 * Shows the splash image with two text fields over it and lets the user drag the whole splash by
 * it. placeFields does all the layout and runs after construction, on a resize and on each new
 * status text. The version field is placed first because the status field is measured from it.
 */
#include "app/shell/VexelSplashView.h"

#include "app/look/VexelResources.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

VexelSplashView::VexelSplashView(QWidget* parent) : QWidget(parent) {
    resize(380, 195);
    image_ = new QLabel(this);
    image_->setPixmap(QPixmap::fromImage(VexelResources::image(QStringLiteral("splashScreen"))));
    image_->setAlignment(Qt::AlignCenter);
    versionField_ = new QLabel(QStringLiteral("v") + VexelResources::shortVersion(), this);
    styleTextField(versionField_);
    statusField_ = new QLabel(QString(), this);
    styleTextField(statusField_);
    // The resize above came before the fields existed, so they are placed explicitly here.
    placeFields();
}

void VexelSplashView::styleTextField(QLabel* field) {
    field->setAutoFillBackground(false);
    field->setAttribute(Qt::WA_TranslucentBackground);
    field->setStyleSheet(QStringLiteral("color: white; background: transparent; border: none;"));
    auto* shadow = new QGraphicsDropShadowEffect(field);
    shadow->setBlurRadius(1);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 128));
    // The field takes ownership of the effect, so each label needs a shadow of its own.
    field->setGraphicsEffect(shadow);
}

void VexelSplashView::setStatusText(const QString& text) {
    if (!statusField_) return;
    statusField_->setText(text);
    // A new text has a new width; the field is moved so that its right edge stays 10 from the
    // version.
    placeFields();
}

void VexelSplashView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFields();
}

void VexelSplashView::placeFields() {
    image_->setGeometry(rect());
    const QSize v = versionField_->sizeHint();
    // At 380 x 195, a version text of 40 x 16 lands at x 380 - 18 - 40 = 322, y 195 - 14 - 16 =
    // 165. A status of 100 x 16 then starts at 322 - 10 - 100 = 212.
    versionField_->setGeometry(width() - 18 - v.width(), height() - 14 - v.height(), v.width(), v.height());
    if (statusField_) {
        const QSize s = statusField_->sizeHint();
        statusField_->setGeometry(versionField_->x() - 10 - s.width(), versionField_->y() + (v.height() - s.height()) / 2,
                                  s.width(), s.height());
    }
}

void VexelSplashView::mousePressEvent(QMouseEvent* event) {
    mouseStartingLocation_ = event->globalPosition().toPoint();
    // The top-level window is what moves, so its position is stored, not this widget's place
    // inside it.
    windowStartingLocation_ = window()->pos();
}

void VexelSplashView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    window()->move(windowStartingLocation_ + (event->globalPosition().toPoint() - mouseStartingLocation_));
}
