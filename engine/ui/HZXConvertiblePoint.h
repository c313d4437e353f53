#pragma once
// A point kept in one view's coordinates (its host, held weakly) that can be read in any other view's.
// Cable and normal ends live in the overlay's coordinates. Main thread.

#include <QPointF>
#include <QPointer>
#include <QWidget>

class HZXConvertiblePoint {
public:
    explicit HZXConvertiblePoint(QWidget* host = nullptr) : hostView_(host) {}
    static HZXConvertiblePoint pointWithHostView(QWidget* host) { return HZXConvertiblePoint(host); }

    QWidget* hostView() const { return hostView_.data(); }
    QPointF value;

    // The point in the given view's coordinates (unchanged without a host or a view).
    QPointF inView(const QWidget* view) const {
        if (!hostView_ || !view || view == hostView_) {
            return value;
        }
        return view->mapFromGlobal(hostView_->mapToGlobal(value));
    }

private:
    QPointer<QWidget> hostView_;
};
