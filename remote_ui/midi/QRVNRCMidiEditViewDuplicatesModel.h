#pragma once
// The editor's duplicate notice. Plain record.

#include <QString>

struct QRVNRCMidiEditViewDuplicatesModel {
    QString actionText;
};
