#pragma once
// The one shared stand-in that a decoded tree holds for an object named by an alias before that object is
// complete; the archiver puts the real object in its place once the whole archive is read.

#include "foundation/model/QRVNObject.h"

class UrbaCoderAliasPlaceholder : public QRVNObject {
public:
    static std::shared_ptr<UrbaCoderAliasPlaceholder> placeholder();
    std::string className() const override { return "UrbaCoderAliasPlaceholder"; }
    std::string description() const override { return "<" + className() + ">"; }
};
