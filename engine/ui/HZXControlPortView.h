#pragma once
// A port's jack in the patch panel: a round socket (drawn as an image jack or a control jack by the
// content the port carries) with its caption under it, 73 by 56 points. The jack patches nothing itself:
// presses, enters and exits go unchanged to its port (the delegate), which hands them up to the cable
// overlay; mouse moves reach nobody. Cables and normals ask it for its socket centre. Main thread.

#include "engine/model/runtime/views/HZXControlPortViewOptions.h"
#include "engine/model/runtime/views/HZXControlView.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <optional>

class HZXControlLabelView;

class HZXControlPortView : public HZXControlView {
public:
    static constexpr QSize kSize{73, 56};

    explicit HZXControlPortView(const HZXControlPortViewOptions& options, QWidget* parent = nullptr);

    std::uint64_t supportedContentTypes() const { return supportedContentTypes_; }
    void setSupportedContentTypes(std::uint64_t types) { supportedContentTypes_ = types; update(); }
    // Every bit of the mask is carried.
    bool supportsContentType(std::uint64_t mask) const { return (supportedContentTypes_ & mask) == mask; }
    // The given accent, else the theme's video accent for an image jack and the control accent otherwise.
    QColor accentColor() const;
    void setAccentColor(std::optional<QColor> color) { accentColor_ = std::move(color); update(); }
    std::shared_ptr<HZXControlPortDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<HZXControlPortDelegate>& delegate) { delegate_ = delegate; }
    HZXControlLabelView* titleLabelView() const { return titleLabel_; }
    double rimWidth() const { return rimWidth_; }
    double gutterWidth() const { return gutterWidth_; }

    // The socket centre in the jack's own coordinates and in its parent's.
    QPointF portCenterLocal() const;
    QPointF portCenter() const;

    void updateForNewLabel() override;

    // Geometry and drawing, in the jack's coordinates.
    static QRectF portRectForViewRect(const QRectF& bounds);
    static QRectF holeRectForPortRect(const QRectF& port);
    void drawPhysicalPort(QPainter& painter);
    void drawPhysicalPortInRect(QPainter& painter, const QRectF& port);
    void drawPhysicalPortControlInRect(QPainter& painter, const QRectF& port);
    void drawPhysicalPortVideoInRect(QPainter& painter, const QRectF& port);
    void drawHoleInRect(QPainter& painter, const QRectF& hole);
    void drawGutterAndRimInRect(QPainter& painter, const QRectF& port);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void forward(std::uint8_t type, QPointF windowLocation, Qt::KeyboardModifiers modifiers);

private:
    std::uint64_t supportedContentTypes_ = 0;
    std::optional<QColor> accentColor_;
    std::weak_ptr<HZXControlPortDelegate> delegate_;
    HZXControlLabelView* titleLabel_ = nullptr;
    double rimWidth_ = 1.5;
    double gutterWidth_ = 1.5;
};

// The oval filling the rectangle inset by the distance on all four sides.
QPainterPath QRVNInsetOvalFromRect(double distance, const QRectF& rect);
