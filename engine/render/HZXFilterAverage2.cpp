/*
 * Names the two images under the strings the header's accessors use.
 */
#include "engine/render/HZXFilterAverage2.h"

std::vector<std::string> HZXFilterAverage2::inputNames() { return {"inputA", "inputB"}; }
