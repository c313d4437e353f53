/*
 * Supplies the empty default step and a factory that returns a new, shared-owned instance on each
 * call.
 */
#include "foundation/processors/QRVNProcessor.h"

QRVNProcessor::~QRVNProcessor() = default;

std::shared_ptr<QRVNProcessor> QRVNProcessor::processor()
{
    return std::make_shared<QRVNProcessor>();
}

void QRVNProcessor::update() {}
