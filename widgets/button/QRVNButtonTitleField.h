#pragma once
// The title of a simple button: one line of text, cut with an ellipsis at the end when too long, drawn in
// one colour with an optional underline (single or dotted). Not editable, no background, no border.
// GUI thread.

#include <QColor>
#include <QWidget>

#include <cstdint>

class QRVNButtonTitleField : public QWidget {
public:
    explicit QRVNButtonTitleField(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor textColor() const { return color_; }
    void setTextColor(const QColor& color);
    std::int64_t underlineStyle() const { return underline_; }
    void setUnderlineStyle(std::int64_t style);
    std::int64_t alignment() const { return alignment_; }
    void setAlignment(std::int64_t alignment);   // 0 left, 1 right, 2 centred

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
    QColor color_ = Qt::black;
    std::int64_t underline_ = 0;
    std::int64_t alignment_ = 2;
};
