/*
 * Builds the icon buttons for two choice parameters and wraps each choice button in a container.
 * Each createView makes the choice button, adds its states in order and passes it to containerFor,
 * which binds it to the parameter and returns the widget to show. The icons are drawn on the spot
 * in white at full or partial opacity, apart from the camera, which VexelOscIcons colours from the
 * theme.
 */
#include "app/modules/oscillator/VexelOscModChoice.h"

#include "app/modules/oscillator/VexelOscIcons.h"
#include "foundation/extensions/QRVNFontExtensions.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNButtonTheme.h"
#include "widgets/button/QRVNChoiceButton.h"

#include <QVBoxLayout>

namespace {

QRVNButtonSimple* iconButton(const QString& title, const std::shared_ptr<QRVNButtonTheme>& theme, const QImage& image) {
    auto* button = QRVNButtonSimple::buttonWithTheme<QRVNButtonSimple>(theme);
    button->setTitle(title);
    button->setImageMonochrome(image);
    return button;
}

// Two sine glyphs: one opaque in the left 13 points, one at 0.6 in the right 13.
QImage phaseImage() {
    return VexelOscIcons::imageOfSize(18, 12, [](QPainter& painter, QSizeF size) {
        QPen pen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // The 2-point inset leaves room for the round pen, which reaches 1 point beyond the path.
        // The two 13-point boxes start at 0 and 5, so the glyphs overlap.
        painter.drawPath(VexelOscIcons::bezierPathWithSineInRect(QRectF(0, 0, 13, size.height()).adjusted(2, 2, -2, -2)));
        pen.setColor(QColor::fromRgbF(1, 1, 1, 0.6f));
        painter.setPen(pen);
        painter.drawPath(VexelOscIcons::bezierPathWithSineInRect(QRectF(size.width() - 13, 0, 13, size.height()).adjusted(2, 2, -2, -2)));
    });
}

// The choice themes two points smaller with narrower sides, so that "Phase" beside its glyph fits the
// 74-point button in the panel's font.
std::shared_ptr<QRVNButtonTheme> narrower(std::shared_ptr<QRVNButtonTheme> theme) {
    // Edits the theme object passed in and returns the same pointer, so other holders of that
    // pointer see the change too. A theme without a font starts from Qt's default font.
    theme->font = QRVNFontExtensions::fontWithSize(theme->font.value_or(QFont()), 10);
    theme->padding.setLeft(4);
    theme->padding.setRight(4);
    return theme;
}

}  // namespace

// Adding the button to the layout makes the container its parent; the container itself has none,
// so the caller has to place or own it.
QWidget* VexelOscModChoice::containerFor(QRVNChoiceButton* button) {
    bindButton(*button);
    auto* container = new QWidget();
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(button);
    setOverlayTargetView(container);
    return container;
}

QWidget* VexelOscModChoice::createView() {
    auto* choice = QRVNSetupView::create<QRVNChoiceButton>();
    choice->setToolTip(QStringLiteral("Mod Input Destination"));
    const auto regular = narrower(theme());
    const auto alternative = narrower(altTheme());
    // The buttons follow the order of the labels Phase, Key, Hue that VexelOscillator::setup gives
    // this parameter; reorder both together.
    choice->addButton(iconButton(QStringLiteral("Phase"), regular, phaseImage()));
    choice->addButton(iconButton(QStringLiteral("Key"), alternative, VexelOscIcons::imageOfSize(14, 10, [](QPainter& painter, QSizeF size) {
        painter.fillRect(QRectF(0, 0, size.width() / 2, size.height()), QColor::fromRgbF(1, 1, 1, 0.6f));
        painter.setPen(QPen(Qt::white, 1));
        VexelOscIcons::strokeInsideRect(painter, QRectF(QPointF(0, 0), size), 1);
    })));
    choice->addButton(iconButton(QStringLiteral("Hue"), alternative, VexelOscIcons::imageOfSize(14, 13, [](QPainter& painter, QSizeF size) {
        painter.setPen(Qt::NoPen);
        // With y up, the two fainter discs sit at the bottom and the white one above them, from y
        // 7 to 13.
        const double w = size.width(), h = size.height();
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.4f));
        painter.drawEllipse(QRectF(0, 0, 6, 6));
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.6f));
        painter.drawEllipse(QRectF(w - 6, 0, 6, 6));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF((w - 6) / 2, h - 6, 6, 6));
    })));
    return containerFor(choice);
}

QWidget* VexelOscSourceChoice::createView() {
    auto* choice = QRVNSetupView::create<QRVNChoiceButton>();
    choice->setToolTip(QStringLiteral("Oscillator Source"));
    choice->addButton(iconButton(QStringLiteral("Osc"), theme(), VexelOscIcons::imageOfSize(16, 12, [](QPainter& painter, QSizeF size) {
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(VexelOscIcons::bezierPathWithSineInRect(QRectF(QPointF(0, 0), size).adjusted(2, 2, -2, -2)));
    })));
    choice->addButton(iconButton(QStringLiteral("Cam"), altTheme(), VexelOscIcons::cameraIcon()));
    return containerFor(choice);
}
