#pragma once
// The destination range of the editor, as fractions 0 to 1 of the control's range. Plain record.

struct QRVNRCMidiEditViewModelTransformDest {
    double minValue = 0.0;
    double maxValue = 0.0;
    friend bool operator==(const QRVNRCMidiEditViewModelTransformDest&, const QRVNRCMidiEditViewModelTransformDest&) = default;
};
