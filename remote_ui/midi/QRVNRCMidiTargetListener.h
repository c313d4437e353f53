#pragma once
// A target row or the mapping editor: redraws on a change of the selection or of any mapping (the duplicate
// marks depend on other addresses). GUI thread.

class QRVNRCMidiTargetListener {
public:
    virtual ~QRVNRCMidiTargetListener() = default;
    virtual void selectedAddressChanged() = 0;
    virtual void mappingsChanged() = 0;
};
