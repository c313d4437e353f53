#pragma once
// A gate turned into a number: true gives 1.0, false 0.0 (in the engine). No fields.

#include "remote_ui/rc/QRVNRCTransform.h"

class QRVNRCTransformGateToNumberSimple : public QRVNRCTransform {};
