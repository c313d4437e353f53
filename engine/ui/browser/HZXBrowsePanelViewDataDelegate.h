#pragma once
// What the browse view asks of the panel around it: a fresh patch list. GUI thread.

class HZXBrowsePanelViewDataDelegate {
public:
    virtual ~HZXBrowsePanelViewDataDelegate() = default;
    virtual void refreshData() = 0;
};
