// The "hd" feature on for a scope, as it was after: with it a patch renders at its own size, without it
// always at 640 by 480, scaled.
#pragma once

#include "engine/core/hzx_feature_flags.h"

namespace vexel_test {

class HdFeatureOn {
public:
    HdFeatureOn() : was_(feature_check_hd()) { feature_set_hd(1); }
    ~HdFeatureOn() { feature_set_hd(was_ ? 1 : 0); }
    HdFeatureOn(const HdFeatureOn&) = delete;
    HdFeatureOn& operator=(const HdFeatureOn&) = delete;

private:
    bool was_;
};

}  // namespace vexel_test
