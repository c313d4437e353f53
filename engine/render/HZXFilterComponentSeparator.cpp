/*
 * Names one image input and three separate number controls, one for each factor.
 */
#include "engine/render/HZXFilterComponentSeparator.h"

std::vector<std::string> HZXFilterComponentSeparator::inputNames() { return {"input"}; }
std::vector<std::string> HZXFilterComponentSeparator::controlNames() { return {"rFactor", "gFactor", "bFactor"}; }
