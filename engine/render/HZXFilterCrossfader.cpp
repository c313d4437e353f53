/*
 * Names three images and one control, matching the header's accessor strings.
 */
#include "engine/render/HZXFilterCrossfader.h"

std::vector<std::string> HZXFilterCrossfader::inputNames() { return {"inputA", "inputB", "inputFade"}; }
std::vector<std::string> HZXFilterCrossfader::controlNames() { return {"control"}; }
