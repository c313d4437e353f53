#pragma once
// Which patch class the rack builds, which patch format version is current, and the name of the module
// whose "compositeOut" port is the patch's result.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class HZXPatch;

class HZXRackConfig {
public:
    using PatchClass = std::function<std::shared_ptr<HZXPatch>()>;

    HZXRackConfig();

    std::int32_t currentPatchVersion() const { return currentPatchVersion_; }
    void setCurrentPatchVersion(std::int32_t version) { currentPatchVersion_ = version; }
    // Makes an uninitialised patch controller of the class (HZXPatch unless set).
    const PatchClass& patchClass() const { return patchClass_; }
    void setPatchClass(PatchClass patchClass) { patchClass_ = std::move(patchClass); }
    const QString& mainOutputModuleName() const { return mainOutputModuleName_; }
    void setMainOutputModuleName(const QString& name) { mainOutputModuleName_ = name; }

private:
    std::int32_t currentPatchVersion_ = 0;
    PatchClass patchClass_;
    QString mainOutputModuleName_ = QStringLiteral("mainOut");
};
