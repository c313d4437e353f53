#pragma once
// The normals display of every port the pointer has visited, one entry per port identity (the uuid of
// its model object), made on first use and kept for the controller's life; an entry is rebound when a
// new port controller carries a known identity. Main thread.

#include "engine/ui/HZXNormal.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

class HZXNormalsController {
public:
    explicit HZXNormalsController(QWidget* container) : container_(container) {}

    void handleMouseEnteredForPort(const std::shared_ptr<HZXPort>& port);
    void handleMouseExitedForPort(const std::shared_ptr<HZXPort>& port);
    void hideAllNormals();
    HZXNormal& lazyCreateNormalController(const std::shared_ptr<HZXPort>& port);
    // The clock the show delays are read on (tests move one by hand); a host clock unless set.
    void setClock(std::shared_ptr<QRVNClock> clock) { clock_ = std::move(clock); }
    const std::map<std::string, std::unique_ptr<HZXNormal>>& normals() const { return normals_; }

private:
    QPointer<QWidget> container_;
    std::shared_ptr<QRVNClock> clock_;
    std::map<std::string, std::unique_ptr<HZXNormal>> normals_;
    std::map<std::string, std::weak_ptr<HZXPort>> boundPorts_;
};
