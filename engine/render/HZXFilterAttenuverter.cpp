/*
 * Names one image and one number, matching the strings the header's accessors use.
 */
#include "engine/render/HZXFilterAttenuverter.h"

std::vector<std::string> HZXFilterAttenuverter::inputNames() { return {"input"}; }
std::vector<std::string> HZXFilterAttenuverter::controlNames() { return {"control"}; }
