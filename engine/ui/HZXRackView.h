#pragma once
// The rack's layer of module panel views (the module controllers add their views to it). Main thread.

#include <QWidget>

class HZXRackView : public QWidget {
public:
    explicit HZXRackView(QWidget* parent = nullptr) : QWidget(parent) {}
};
