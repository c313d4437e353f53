// A filter drawing white at one pixel (x, y) and black elsewhere: a light to move about, for the
// trails' tests.
#pragma once

#include "engine/render/HZXFilter.h"

#include <string>
#include <vector>

namespace vexel_test {

class DotFilter : public HZXFilter {
public:
    std::string kernelSource() override {
        return "void main() {\n"
               "  vec2 d = abs(kx_location - vec2(kx_x, kx_y) - 0.5);\n"
               "  kx_output = vec3(d.x < 0.25 && d.y < 0.25 ? 1.0 : 0.0);\n"
               "}\n";
    }
    std::vector<std::string> controlNames() override { return {"x", "y"}; }
    void moveTo(int x, int y) {
        setControl("x", x);
        setControl("y", y);
    }
};

}  // namespace vexel_test
