/*
 * Lists the three keys that the header's accessors pass to KXFilter.
 */
#include "engine/render/HZXFilterMax3.h"

std::vector<std::string> HZXFilterMax3::inputNames() { return {"inputA", "inputB", "inputC"}; }
