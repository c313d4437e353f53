#pragma once
// Base of the mapping editor's rows: a 44-point line of groups, each a right-aligned label in the button
// theme's font and colour followed by one or two controls, centred vertically. The first group's label is
// 74 wide at 5 from the left (its control at 89); each later one is 100 wide, 10 right of the last control.
// Also the field factories of the rows. GUI thread.

#include "remote_ui/rc/QRVNRCTextField.h"
#include "remote_ui/rc/QRVNRCTheme.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

// Integer fields 20 high holding at most `digits` digits: the channel field (50 wide, 2 digits), the
// first field of a group (50 wide) and the second (60 wide).
QRVNRCTextField* QRVNRCMidiCreateChannelField(const std::shared_ptr<QRVNRCTheme>& theme);
QRVNRCTextField* QRVNRCMidiCreateFirstTextField(const std::shared_ptr<QRVNRCTheme>& theme, int digits);
QRVNRCTextField* QRVNRCMidiCreateSecondTextField(const std::shared_ptr<QRVNRCTheme>& theme, int digits);
// The whole number in an integer field (empty or unreadable: 0).
std::int64_t QRVNRCMidiFieldIntegerValue(const QLineEdit* field);

class QRVNRCMidiRowView : public QWidget {
public:
    static constexpr int kHeight = 44;

    QRVNRCMidiRowView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);

    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    QWidget* lastView() const { return lastView_; }
    // The group labels, in the order added.
    const QList<QLabel*>& labels() const { return labels_; }

    void addRowWithTitle(const QString& title, QWidget* view);
    void addRowWithTitle(const QString& title, QWidget* first, QWidget* second);
    // Gives a label the look of a group label.
    void styleWithTextField(QLabel* label) const;

    QSize sizeHint() const override { return QSize(-1, kHeight); }

protected:
    void addRowInternal(const QString& title, QWidget* first, QWidget* second);
    // Tab in `from` moves the focus to `to`, wherever the two sit in the window's focus chain (so two
    // rows can send Tab to each other in a cycle).
    void linkNextKeyView(QWidget* from, QWidget* to);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCentred(QWidget* view, int x, int width);

    std::shared_ptr<QRVNRCTheme> theme_;
    QPointer<QWidget> lastView_;
    QList<QLabel*> labels_;
    QHash<QObject*, QPointer<QWidget>> nextKeyViews_;
};
