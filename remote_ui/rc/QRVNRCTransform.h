#pragma once
// The object form of one transform of a MIDI mapping, applied by the engine between the input and the
// control. The three kinds are the classes derived from this one. Immutable once made; GUI thread.

#include <memory>

class QRVNRCTransform {
public:
    virtual ~QRVNRCTransform() = default;
};

using QRVNRCTransformRef = std::shared_ptr<const QRVNRCTransform>;
