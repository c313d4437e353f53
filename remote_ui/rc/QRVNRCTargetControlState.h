#pragma once
// What the colour rules of a target row, header or indicator read: the target's state (mapped, selected,
// info: its mapping is a duplicate) and the pointer's (hovered, active: pressed). Plain value.

struct QRVNRCTargetState {
    bool mapped = false;
    bool selected = false;
    bool info = false;
};

struct QRVNRCTargetControlState {
    QRVNRCTargetState target;
    bool hovered = false;
    bool active = false;
};

inline QRVNRCTargetControlState QRVNRCTargetControlDefaultState() { return {}; }
inline bool QRVNRCTargetStateEquals(const QRVNRCTargetState& a, const QRVNRCTargetState& b) {
    return a.mapped == b.mapped && a.selected == b.selected && a.info == b.info;
}
inline bool QRVNRCTargetControlStateEquals(const QRVNRCTargetControlState& a, const QRVNRCTargetControlState& b) {
    return QRVNRCTargetStateEquals(a.target, b.target) && a.hovered == b.hovered && a.active == b.active;
}
