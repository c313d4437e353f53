#pragma once
// The panel view every module view is: optionally the panel background, and the module border with its
// gutter (on by default). Modules switch single edges off where their view meets a neighbour's; the
// shell uses the class and its borders for panels of its own. Top-left origin (y grows downward). Main
// thread.
#include "engine/ui/HZXModuleBorders.h"

#include <QWidget>

class VexelModuleContainerView : public QWidget {
public:
    explicit VexelModuleContainerView(QWidget* parent = nullptr);

    bool drawsBorders() const { return drawsBorders_; }
    void setDrawsBorders(bool draws);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    HZXModuleBorders& borders() { return borders_; }
    const HZXModuleBorders& borders() const { return borders_; }
    void setBorders(const HZXModuleBorders& borders);

    // No border and gutter along that edge, and square (radius 1) corners at its two ends.
    void dontDrawBordersBottom();
    void dontDrawBordersRight();
    void dontDrawBordersLeft();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool drawsBorders_ = true;
    bool drawsBackground_ = false;
    HZXModuleBorders borders_;
};
