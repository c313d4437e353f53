#pragma once
// What an overlay over a rack control is given: the query of its view model and its click handler; as an
// overlay listener it redraws when its collection's browsing or mappings change. GUI thread.

#include "remote_ui/midi/QRVNRCMidiOverlayListener.h"
#include "remote_ui/midi/QRVNRCMidiQueries.h"

class QRVNRCMidiOverlayView : public QRVNRCMidiOverlayListener {
public:
    virtual void setViewModelQuery(QRVNRCMidiOverlayViewModelQuery query) = 0;
    virtual void setClickHandler(QRVNRCMidiClickHandler handler) = 0;
};
