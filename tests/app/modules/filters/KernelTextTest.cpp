// Every application filter carries exactly the text of its kernel file, as base64 that decodes;
// tools/encode-kernels.py rewrites a filter after its kernel file changed.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "app/modules/filters/VexelFilterColorizer.h"
#include "app/modules/filters/VexelFilterColorizerHueMod.h"
#include "app/modules/filters/VexelFilterKaleidoscope.h"
#include "app/modules/filters/VexelFilterKeyer.h"
#include "app/modules/filters/VexelFilterLayer.h"
#include "app/modules/filters/VexelFilterOscillator.h"
#include "app/modules/filters/VexelFilterOutputCRT.h"
#include "app/modules/filters/VexelFilterOutputLCD.h"
#include "app/modules/filters/VexelFilterOutputLEDWall.h"
#include "app/modules/filters/VexelFilterOutputLEDWallAlt.h"
#include "app/modules/filters/VexelFilterProcessor.h"
#include "app/modules/filters/VexelFilterShaper.h"
#include "app/modules/filters/VexelFilterTrails.h"
#include "app/modules/filters/VexelFilterYUVCombiner.h"

// Reads each listed filter's kernel text and compares it with the .glsl file named after its
// class. The filters are built without a GPU context, since only className() and kernelSource()
// are called on them. The trails filter stays out of the list and is only searched for one call,
// so a change to its kernel is hardly noticed here.
TEST(VexelFilterKernelText, eachFilterCarriesItsKernelFile) {
  const char* root = std::getenv("VEXEL_SOURCE_DIR");
  // A null result has to stop the test here, because building a std::string from a null pointer is
  // undefined.
  ASSERT_TRUE(root) << "VEXEL_SOURCE_DIR names the source tree (set by CTest)";
  const std::vector<std::shared_ptr<HZXFilter>> filters = {
      std::make_shared<VexelFilterOscillator>(),      std::make_shared<VexelFilterShaper>(),
      std::make_shared<VexelFilterColorizer>(),       std::make_shared<VexelFilterColorizerHueMod>(),
      std::make_shared<VexelFilterKeyer>(),           std::make_shared<VexelFilterKaleidoscope>(),
      std::make_shared<VexelFilterOutputLCD>(),       std::make_shared<VexelFilterOutputCRT>(),
      std::make_shared<VexelFilterOutputLEDWall>(),   std::make_shared<VexelFilterOutputLEDWallAlt>(), std::make_shared<VexelFilterLayer>(),
      std::make_shared<VexelFilterYUVCombiner>(),    std::make_shared<VexelFilterProcessor>()};
  for (const auto& filter : filters) {
    const std::string name = filter->className();
    // The path is built from className(), so class name and file name must match letter for
    // letter. A missing file ends the whole test, and the filters after it go unchecked.
    std::ifstream file(std::string(root) + "/app/modules/filters/kernels/" + name + ".glsl");
    ASSERT_TRUE(file) << name << ": no kernel file";
    std::stringstream text;
    // Copying the stream's buffer keeps every byte, so even a differing newline at the end of the
    // file fails the comparison.
    text << file.rdbuf();
    const std::string kernel = filter->kernelSource();
    // Checked apart from the comparison, as an empty kernel would equal an empty file and pass.
    EXPECT_FALSE(kernel.empty()) << name << ": its base64 does not decode";
    EXPECT_EQ(kernel, text.str()) << name << ": run tools/encode-kernels.py";
  }
  EXPECT_NE(VexelFilterTrails().kernelSource().find("max("), std::string::npos) << "the trails kernel is plain text";
}
