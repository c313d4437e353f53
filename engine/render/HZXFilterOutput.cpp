/*
 * Lists the single key that input() and setInput() pass to KXFilter.
 */
#include "engine/render/HZXFilterOutput.h"

std::vector<std::string> HZXFilterOutput::inputNames() { return {"input"}; }
