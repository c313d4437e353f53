#pragma once
// One mappable target of a collection. Its address is none until the engine announces the target's path,
// then holds that address for the rest of the run. Capabilities: 0 number (knob), 1 gate (button). GUI thread.

#include "remote_ui/rc/QRVNRCOptionalAddress.h"
#include "remote_ui/rc/QRVNRCStateTargetRegInfo.h"

struct QRVNRCTarget {
    QRVNRCOptionalAddress address;
    QString path;
    QString displayName;
    std::uint8_t capabilities = 0;
};

// A new target with no address and the record's path, display name and capabilities.
QRVNRCTarget QRVNRCTargetFromTargetRegInfo(const QRVNRCStateTargetRegInfo& info);
