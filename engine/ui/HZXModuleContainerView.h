#pragma once
// A plain module container: fills its bounds, inset by 1 on every side, with white 0.75. Main thread.

#include <QWidget>

class HZXModuleContainerView : public QWidget {
public:
    explicit HZXModuleContainerView(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
