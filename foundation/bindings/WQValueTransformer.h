#pragma once
// A conversion between a model value and the value a control shows, optionally reversible, and the
// process-wide registry of named transformers that binding options may refer to. Registry: main thread.

#include <QString>
#include <QVariant>

#include <memory>

class WQValueTransformer {
public:
    virtual ~WQValueTransformer() = default;

    // Model value -> control value.
    virtual QVariant transformedValue(const QVariant& value) const = 0;
    // Whether reverseTransformedValue may be used; false unless a subclass says otherwise.
    virtual bool allowsReverseTransformation() const { return false; }
    // Control value -> model value; the value unchanged unless a subclass overrides it.
    virtual QVariant reverseTransformedValue(const QVariant& value) const { return value; }

    // The transformer registered under a name, or none.
    static std::shared_ptr<WQValueTransformer> valueTransformerForName(const QString& name);
    // Registers (or with none, removes) the transformer under a name.
    static void setValueTransformerForName(std::shared_ptr<WQValueTransformer> transformer, const QString& name);
};
