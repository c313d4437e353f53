#pragma once
// Stand-in patch model objects, used by the runtime until the patch model part (hzx_model) is in the
// build. They hold exactly the fields the runtime reads and writes; nothing archives them. They live in
// their own namespace so that they never clash with the real model classes. The runtime reaches model
// objects only through HZXRuntimeModel.h, which picks these or the real ones.

#include "foundation/bindings/WQObservable.h"

#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace hzx_standin_model {

class ModelObject : public WQObservable {
public:
    // The 36-character upper-case uuid, made on first request.
    const QString& uuid() {
        if (uuid_.isEmpty()) {
            uuid_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        }
        return uuid_;
    }

private:
    QString uuid_;
};

class Property : public ModelObject {
public:
    std::optional<QString> name;
};

class Param : public Property {};

class ParamScalar : public Param {
public:
    double value = 0.0;
};

class ParamScalarSnapshots : public ParamScalar {
public:
    double value0 = 0.0;
    double value1 = 0.0;
    double value2 = 0.0;
    double value3 = 0.0;
};

class ParamChoice : public Param {
public:
    ParamChoice() {
        registerKey(QStringLiteral("value"), [this] { return QVariant(value_); },
                    [this](const QVariant& v) { setValue(v.toInt()); });
    }
    int value() const { return value_; }
    void setValue(int value) {
        value_ = value;
        didChangeValueForKey(QStringLiteral("value"));
    }

private:
    int value_ = 0;
};

class ParamString : public Param {
public:
    ParamString() {
        registerKey(QStringLiteral("value"), [this] { return value_ ? QVariant(*value_) : QVariant(); },
                    [this](const QVariant& v) { setValue(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt); });
    }
    const std::optional<QString>& value() const { return value_; }
    void setValue(std::optional<QString> value) {
        value_ = std::move(value);
        didChangeValueForKey(QStringLiteral("value"));
    }

private:
    std::optional<QString> value_;
};

class Port : public Property {
public:
    std::weak_ptr<void> controller;
};

class PortIn : public Port {
public:
    std::optional<QString> inputID;
    std::optional<QString> normalID;
};

class PortOut : public Port {
public:
    std::set<QString> outputIDs;
};

class Module : public ModelObject {
public:
    std::optional<QString> name;
    std::map<QString, std::shared_ptr<Param>> params;
    std::map<QString, std::shared_ptr<Port>> ports;

    void addParam(const std::shared_ptr<Param>& param) { params[param->uuid()] = param; }
    void addPort(const std::shared_ptr<Port>& port) { ports[port->uuid()] = port; }
};

}  // namespace hzx_standin_model
