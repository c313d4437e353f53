#pragma once
// A knob's value label showing the value in percent ("62.5%"), after passing it through a mapping curve
// when one is set. Main thread.
#include "engine/ui/HZXControlLabelView.h"

#include <memory>

class QRVNMapping;

class VexelPercentMappingValueLabel : public HZXControlLabelView {
public:
    using HZXControlLabelView::HZXControlLabelView;
    // A label with the default label options.
    static VexelPercentMappingValueLabel* defaultLabel();

    void setScalarValue(double value) override;
    const std::shared_ptr<QRVNMapping>& mapping() const { return mapping_; }
    void setMapping(std::shared_ptr<QRVNMapping> mapping) { mapping_ = std::move(mapping); }

private:
    std::shared_ptr<QRVNMapping> mapping_;
};
