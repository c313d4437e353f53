#pragma once
// One overlay over a control: its collection is browsed, at least one of its addresses is mapped, and the
// caption of its mappings. Plain record.

#include <QString>

struct QRVNRCMidiOverlayViewModel {
    bool selected = false;
    bool mapped = false;
    QString caption;

    static QRVNRCMidiOverlayViewModel defaultViewModel() { return {}; }
    friend bool operator==(const QRVNRCMidiOverlayViewModel&, const QRVNRCMidiOverlayViewModel&) = default;
};
