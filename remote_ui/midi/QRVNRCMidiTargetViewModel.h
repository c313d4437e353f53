#pragma once
// One target row of the browse page. `info`: the mapping is a duplicate. Plain record.

#include <QString>

struct QRVNRCMidiTargetViewModel {
    QString title;
    QString subtitle;
    bool selected = false;
    bool mapped = false;
    bool info = false;

    static QRVNRCMidiTargetViewModel defaultViewModel() { return {}; }
    friend bool operator==(const QRVNRCMidiTargetViewModel&, const QRVNRCMidiTargetViewModel&) = default;
};
