#pragma once
// One row of the browse page: the mappedness indicator, the control's name, the mapping's description (or,
// on the selected row, an italic hint how to map it) and, when selected, a right triangle; coloured by the
// mapped, selected, duplicate, hovered and pressed states. It holds only the last flags it applied: a
// change marks it for display and it pulls its view model once per event-loop turn, then paints. Colours
// are worked out again only when a flag or the pointer state changes. A completed click goes to the click
// handler. Owned by the browse page's list. GUI thread.

#include "remote_ui/midi/QRVNRCMidiQueries.h"
#include "remote_ui/midi/QRVNRCMidiRefreshPoster.h"
#include "remote_ui/midi/QRVNRCMidiTargetListener.h"
#include "remote_ui/rc/QRVNRCTheme.h"
#include "widgets/button/QRVNButtonView.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLabel>

#include <memory>

class QRVNRCMappednessIndicator;

class QRVNRCMidiTargetView : public QRVNButtonView, public QRVNRCMidiTargetListener {
public:
    // Room above and below the painted area, and the padding around the content (top, left, bottom, right).
    static constexpr double kVerticalInset = 2.0;
    static constexpr QRVNEdgeInsets kPadding{13, 12, 13, 15};

    QRVNRCMidiTargetView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);
    ~QRVNRCMidiTargetView() override;

    void setClickHandler(QRVNRCMidiClickHandler handler) { clickHandler_ = std::move(handler); }
    const QRVNRCMidiClickHandler& clickHandler() const { return clickHandler_; }
    void setQueryViewModel(QRVNRCMidiTargetViewModelQuery query);
    const QRVNRCMidiTargetViewModelQuery& queryViewModel() const { return queryViewModel_; }
    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }

    bool selected() const { return selected_; }
    bool mapped() const { return mapped_; }
    bool infoHighlight() const { return infoHighlight_; }
    QLabel* titleField() const { return titleField_; }
    QLabel* subtitleField() const { return subtitleField_; }
    QLabel* disclosureIndicator() const { return disclosureIndicator_; }
    QRVNRCMappednessIndicator* mappednessIndicator() const { return mappednessIndicator_; }
    const QFont& subtitleFont() const { return subtitleFont_; }
    const QFont& subtitleItalicFont() const { return subtitleItalicFont_; }
    // The triangles made so far, one per colour.
    const QHash<QRgb, QImage>& disclosureIndicatorImages() const { return disclosureIndicatorImages_; }

    // The flags and the pointer state as the theme's colour rules read them.
    QRVNRCTargetControlState currentState() const;
    // The painted area: the bounds less the vertical inset above and below.
    QRectF drawableRect() const;

    // Marks the row for display: the view model is pulled before the next paint (for a row hidden by
    // hand, once it is shown again).
    void setNeedsDisplay();
    void refreshViewModel();

    void selectedAddressChanged() override { setNeedsDisplay(); }
    void mappingsChanged() override { setNeedsDisplay(); }

    void handleClick(QMouseEvent* event) override;
    void updateAndDisplay() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateColors();
    void updateSubtitleField();
    void layOut();

    QRVNRCMidiClickHandler clickHandler_;
    QRVNRCMidiTargetViewModelQuery queryViewModel_;
    std::shared_ptr<QRVNRCTheme> theme_;
    bool selected_ = false;
    bool mapped_ = false;
    bool infoHighlight_ = false;
    QLabel* titleField_ = nullptr;
    QLabel* subtitleField_ = nullptr;
    QLabel* disclosureIndicator_ = nullptr;
    QRVNRCMappednessIndicator* mappednessIndicator_ = nullptr;
    QFont subtitleFont_;
    QFont subtitleItalicFont_;
    QHash<QRgb, QImage> disclosureIndicatorImages_;
    QRVNRCMidiRefreshPoster refresh_;
};
