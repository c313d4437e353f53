/*
 * Named transformers live in one function-local hash, built on first use, that lookup and
 * registration share. Registering a name again replaces its transformer.
 */
#include "foundation/bindings/WQValueTransformer.h"

#include <QHash>

namespace {
QHash<QString, std::shared_ptr<WQValueTransformer>>& registry() {
    static QHash<QString, std::shared_ptr<WQValueTransformer>> transformers;
    return transformers;
}
} // namespace

std::shared_ptr<WQValueTransformer> WQValueTransformer::valueTransformerForName(const QString& name) {
    // An unknown name gives a null pointer.
    return registry().value(name);
}

void WQValueTransformer::setValueTransformerForName(std::shared_ptr<WQValueTransformer> transformer, const QString& name) {
    if (transformer)
        registry().insert(name, std::move(transformer));
    else
        registry().remove(name);
}
