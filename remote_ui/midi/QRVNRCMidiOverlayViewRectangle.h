#pragma once
// The overlay over a choice control (and the snapshot pad): the host's whole area outlined, dashed while
// unmapped, filled with a bold shadowed caption of its mappings while mapped; full colour while its
// collection is browsed, else 0.2 more transparent and 0.2 darker. It follows its host's size, lies above
// the host's other children and takes the clicks. It holds no data: a change marks it for display and it
// pulls its view model once per event-loop turn, then paints. The drawing of each look (size, shape,
// colour, mapped or not) is kept, shared by the overlays that look alike, and blitted. GUI thread.

#include "remote_ui/midi/QRVNRCMidiOverlayView.h"
#include "remote_ui/midi/QRVNRCMidiRefreshPoster.h"

#include "foundation/views/QRVNSetupView.h"

#include <QColor>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>

#include <optional>

void QRVNRCMidiOverlayViewDrawFill(QPainter& painter, const QPainterPath& path, const QColor& color);
// Dashed: 2 on, 2 off, from phase 0.
void QRVNRCMidiOverlayViewDrawOutline(QPainter& painter, const QPainterPath& path, const QColor& color, bool dashed,
                                      double width);

class QRVNRCMidiOverlayViewRectangle : public QRVNSetupView, public QRVNRCMidiOverlayView {
public:
    explicit QRVNRCMidiOverlayViewRectangle(QWidget* parent = nullptr);
    ~QRVNRCMidiOverlayViewRectangle() override;

    QColor unmappedColor;
    QColor mappedColor;
    double borderRadius() const { return borderRadius_; }   // 0 (square corners) unless set
    void setBorderRadius(double radius) { borderRadius_ = radius; update(); }
    virtual double strokeWidth() const { return strokeWidth_; }   // 2 unless set
    virtual void setStrokeWidth(double width) { strokeWidth_ = width; update(); }
    const std::optional<QString>& existingCaption() const { return existingCaption_; }
    QLabel* captionField() const { return captionField_; }
    const QRVNRCMidiClickHandler& clickHandler() const { return clickHandler_; }
    const QRVNRCMidiOverlayViewModelQuery& viewModelQuery() const { return viewModelQuery_; }
    // Times the view model was pulled (one per refresh).
    int refreshCount() const { return refreshCount_; }

    void setViewModelQuery(QRVNRCMidiOverlayViewModelQuery query) override;
    void setClickHandler(QRVNRCMidiClickHandler handler) override { clickHandler_ = std::move(handler); }
    void overlayNeedsRefreshForBrowsingCollectionChange() override { setNeedsDisplay(); }
    void overlayNeedsRefreshForMappingsChange() override { setNeedsDisplay(); }

    // Full colour while browsed, else 0.2 more transparent and 0.2 darker; mapped or unmapped colour.
    QColor colorForViewModel(const QRVNRCMidiOverlayViewModel& model) const;
    virtual QPainterPath pathForFill();
    virtual QPainterPath pathForOutline();
    void repositionCaptionField();
    void setNeedsDisplay();
    void refreshViewModel();

protected:
    void setup() override;
    virtual void positionCaptionField(QLabel* field);
    void updateCaptionVisibilityForMappedness(bool mapped);
    void updateCaptionText(const std::optional<QString>& text);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Over a host, the overlay covers it and follows its size.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::optional<QRVNRCMidiOverlayViewModel> lastModel_;

private:
    double borderRadius_ = 0;
    double strokeWidth_ = 2;
    std::optional<QString> existingCaption_;
    QPointer<QLabel> captionField_;
    QRVNRCMidiClickHandler clickHandler_;
    QRVNRCMidiOverlayViewModelQuery viewModelQuery_;
    QRVNRCMidiRefreshPoster refresh_;
    int refreshCount_ = 0;
    QPointer<QWidget> followed_;
};
