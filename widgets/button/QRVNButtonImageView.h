#pragma once
// The image of a simple button: shown centred, scaled down (never up) to fit, keeping its proportions.
// Takes no mouse input and no drops. GUI thread.

#include <QImage>
#include <QWidget>

class QRVNButtonImageView : public QWidget {
public:
    explicit QRVNButtonImageView(QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
