#pragma once
// The output size kept in the user's settings under the integer keys "HZXOutputWidth" and
// "HZXOutputHeight". A value outside 1..4096 (or a missing key) reads as 640 by 480.
#include <QSizeF>

QSizeF HZXLoadOutputDimensionsFromUserDefaults();
// Both truncated toward zero to integers.
void HZXSaveOutputDimensionsToUserDefaults(double width, double height);
