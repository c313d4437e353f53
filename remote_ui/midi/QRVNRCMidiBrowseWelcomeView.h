#pragma once
// What the browse page shows while no collection is browsed: "MIDI Learn" over the sentence that says how
// to start, centred in a 260 by 50 box. The sentence names the application when the theme has a name; it
// is written once, at construction. GUI thread.

#include "remote_ui/rc/QRVNRCTheme.h"

#include <QLabel>
#include <QWidget>

// "Click a knob or button in <app> to map it to a MIDI note or controller."; without a name, no " in ...".
QString QRVNRCMidiBrowseWelcomeSentence(const std::optional<QString>& appName);

class QRVNRCMidiBrowseWelcomeView : public QWidget {
public:
    static constexpr QSize kContainerSize{260, 50};

    QRVNRCMidiBrowseWelcomeView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);

    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    QWidget* containerView() const { return containerView_; }
    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }

    // A text field of zero frame, not editable, with no background or border, its text centred.
    static QLabel* centeredTextField();
    void updateSubtitle();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    std::shared_ptr<QRVNRCTheme> theme_;
    QWidget* containerView_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};
