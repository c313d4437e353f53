#pragma once
// One collection as the registration walk reports it: a control node with a target view, which becomes
// one popup page and one overlay, with the action nodes below it as its targets (highest display priority
// first). The views stay owned by the node and the rack; the record only points at them. Main thread.

#include "engine/model/runtime/rc/HZXRCTargetInfo.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

struct HZXRCCollectionInfo {
    std::optional<QString> displayName;
    QPointer<QWidget> hostView;
    QString path;
    QPointer<QWidget> overlayView;
    std::vector<HZXRCTargetInfo> targets;
};
