#pragma once
// The jack views of input and output ports, built from port view options by makers the rack interface
// installs; until one is installed they give none. Main thread.

#include "engine/model/runtime/views/HZXControlPortViewOptions.h"

#include <QWidget>

#include <functional>

class HZXControlPortInputView {
public:
    using Maker = std::function<QWidget*(const HZXControlPortViewOptions&)>;
    static QWidget* controlWithViewOptions(const HZXControlPortViewOptions& options);
    static void setMaker(Maker maker);
};

class HZXControlPortOutputView {
public:
    using Maker = std::function<QWidget*(const HZXControlPortViewOptions&)>;
    static QWidget* controlWithViewOptions(const HZXControlPortViewOptions& options);
    static void setMaker(Maker maker);
};
