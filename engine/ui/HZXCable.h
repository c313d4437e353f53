#pragma once
// One patch cable on the overlay: its two ports (held weakly; either may be missing while it is dragged),
// its colour and its view. The ends are kept in the overlay's coordinates; the view's frame covers only
// the ends, the hang below them and a 12-point margin. A cable is dim unless hovered or dragged. The view
// lives exactly as long as the cable. Main thread.

#include "engine/ui/HZXCableView.h"
#include "engine/ui/HZXConvertiblePoint.h"

#include <QColor>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <optional>
#include <string>

class HZXPort;
class HZXPortIn;
class HZXPortOut;

class HZXCable {
public:
    explicit HZXCable(QWidget* container);
    ~HZXCable();
    HZXCable(const HZXCable&) = delete;
    HZXCable& operator=(const HZXCable&) = delete;

    std::shared_ptr<HZXPortOut> source() const { return source_.lock(); }
    // None clears the colour; a port moves the source end to its socket.
    void setSource(const std::shared_ptr<HZXPortOut>& source);
    std::shared_ptr<HZXPortIn> destination() const { return destination_.lock(); }
    // A port moves the destination end to its socket; none leaves colour and ends as they are.
    void setDestination(const std::shared_ptr<HZXPortIn>& destination);

    bool isHovered() const { return hovered_; }
    void setHovered(bool hovered);
    bool isDragged() const { return dragged_; }
    void setDragged(bool dragged);
    const std::optional<QColor>& color() const { return color_; }
    void setColor(const std::optional<QColor>& color);

    // The one end that is set; none when both or neither are.
    std::shared_ptr<HZXPort> connectedPort() const;
    bool isConnectedToSource() const { return source() != nullptr; }
    bool isConnectedToDestination() const { return destination() != nullptr; }
    bool isConnectedTo(const HZXPort* port) const;

    // Moves the free end (the destination end while the source is attached) to a point of the container.
    void updateDraggingEndToPosition(QPointF point);
    void bringToFront();
    std::string description() const;

    HZXCableView* view() const { return view_.data(); }
    QPointF sourcePosition() const { return sourcePos_.value; }
    QPointF destPosition() const { return destPos_.value; }
    QRectF calculateCableViewFrameFrom(QPointF a, QPointF b) const;

private:
    void sourceOrDestinationUpdated();
    void updateDim();
    void updateFrameSize();
    QPointF portCenter(const HZXPort& port) const;

    bool hovered_ = false;
    bool dragged_ = false;
    std::weak_ptr<HZXPortOut> source_;
    std::weak_ptr<HZXPortIn> destination_;
    std::optional<QColor> color_;
    QPointer<QWidget> container_;
    QPointer<HZXCableView> view_;
    HZXConvertiblePoint sourcePos_;
    HZXConvertiblePoint destPos_;
};

// Makes the port the cable's destination when it is an input, otherwise its source.
void connectToAppropriateEnd(HZXCable& cable, const std::shared_ptr<HZXPort>& port);
