#pragma once
// The splash window's content (380 x 195): the splash image, the version "v<short version>" at the bottom
// right and a status line left of it. Dragging it moves the splash window. GUI thread.

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <QLabel>

class VexelSplashView : public QWidget {
public:
    explicit VexelSplashView(QWidget* parent = nullptr);

    void setStatusText(const QString& text);
    QLabel* statusField() const { return statusField_; }
    QLabel* versionField() const { return versionField_; }
    static void styleTextField(QLabel* field);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFields();

    QLabel* image_ = nullptr;
    QPointer<QLabel> statusField_;
    QLabel* versionField_ = nullptr;
    QPoint mouseStartingLocation_;
    QPoint windowStartingLocation_;
};
