#pragma once
// An overlay over one control: redraws when its collection starts or stops being browsed, and when a
// mapping of one of its addresses changes. GUI thread.

class QRVNRCMidiOverlayListener {
public:
    virtual ~QRVNRCMidiOverlayListener() = default;
    virtual void overlayNeedsRefreshForBrowsingCollectionChange() = 0;
    virtual void overlayNeedsRefreshForMappingsChange() = 0;
};
