#pragma once
// The application window controller as the rack controller sees it: the database, and two optional
// announcements around a patch load (the defaults do nothing).
#include <memory>

class HZXDatabase;
class HZXPatch;

class HZXRackDelegate {
public:
    virtual ~HZXRackDelegate() = default;
    virtual std::shared_ptr<HZXDatabase> database() = 0;
    virtual void rackWillLoadPatch() {}
    virtual void rackDidLoadPatch(const std::shared_ptr<HZXPatch>&) {}
};
