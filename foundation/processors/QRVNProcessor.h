#pragma once
// A small stateful signal processor advanced once per frame by its owner (a module controller or a derived
// processor) on the thread that renders. The base step does nothing; derived classes override update().
// Used by one thread at a time; no locking, no allocation per step.

#include <memory>

class QRVNProcessor {
public:
    QRVNProcessor() = default;
    virtual ~QRVNProcessor();

    // A new processor of this class.
    static std::shared_ptr<QRVNProcessor> processor();

    // One step.
    virtual void update();
};
