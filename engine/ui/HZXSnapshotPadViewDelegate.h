#pragma once
// Who hears the snapshot pad's gestures: one started and one complete call around every drag with any
// number of positions (each in [0, 1]) between, and the Save button of a slot (0..3). Main thread.
class HZXSnapshotPadXYPadViewDelegate {
public:
    virtual ~HZXSnapshotPadXYPadViewDelegate() = default;
    virtual void padPositionUpdatesFromViewStarted() = 0;
    virtual void padPositionUpdatedFromView(double x, double y) = 0;
    virtual void padPositionUpdatesFromViewComplete() = 0;
};

class HZXSnapshotPadViewDelegate : public HZXSnapshotPadXYPadViewDelegate {
public:
    virtual void writeButtonClicked(int index) = 0;
};
