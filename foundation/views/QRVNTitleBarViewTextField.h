#pragma once
// The title of a custom title bar: white, centred, the application font at 13.5 points with a black shadow
// one point below, never editable, no background. It is as wide as its text wants; given less, the text is
// truncated in the middle. It lets the mouse through to the bar under it (a press on the title drags the
// window). GUI thread.

#include <QWidget>

#include <optional>

class QRVNTitleBarViewTextField : public QWidget {
public:
    explicit QRVNTitleBarViewTextField(QWidget* parent = nullptr);

    QString stringValue() const { return text_; }
    // None is ignored (the old text stays); otherwise the text is shown and the field resizes to fit it.
    void setStringValue(const std::optional<QString>& text);
    // The text as drawn at the current width (with an ellipsis in the middle when it does not fit).
    QString displayedText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
