/*
 * Takes the threshold as a second image, not as a control.
 */
#include "engine/render/HZXFilterComparator.h"

std::vector<std::string> HZXFilterComparator::inputNames() { return {"input", "threshold"}; }
