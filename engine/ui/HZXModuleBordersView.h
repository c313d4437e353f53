#pragma once
// A view that paints a module border around itself (the browse panel's frame). Main thread.

#include "engine/ui/HZXModuleBorders.h"
#include "foundation/views/QRVNSetupView.h"

#include <memory>

class HZXModuleBordersView : public QRVNSetupView {
public:
    explicit HZXModuleBordersView(QWidget* parent = nullptr) : QRVNSetupView(parent) {}
    HZXModuleBorders* borders() const { return borders_.get(); }

protected:
    void setup() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<HZXModuleBorders> borders_;
};
