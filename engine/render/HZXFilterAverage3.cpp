/*
 * Names three separate images as inputs and overrides no control names here.
 */
#include "engine/render/HZXFilterAverage3.h"

std::vector<std::string> HZXFilterAverage3::inputNames() { return {"inputA", "inputB", "inputC"}; }
