/*
 * Builds the shared object on the first call and hands out that same one afterwards.
 */
#include "engine/model/UrbaCoderAliasPlaceholder.h"

std::shared_ptr<UrbaCoderAliasPlaceholder> UrbaCoderAliasPlaceholder::placeholder()
{
    static const std::shared_ptr<UrbaCoderAliasPlaceholder> shared = std::make_shared<UrbaCoderAliasPlaceholder>();
    return shared;
}
