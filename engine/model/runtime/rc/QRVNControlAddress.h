#pragma once
// The components of a remote-control path ("/synth/oscillatorA/shape/set" has four). The path is "/"
// followed by the components joined with "/"; an address without components has the path "/". Immutable
// once made (decoding fills it in once, before anyone else sees it); stored through the model record with
// the one coded property "components". Any thread, one at a time.

#include "foundation/model/QRVNModelObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QRVNControlAddress : public QRVNModelObject {
public:
    using Ref = std::shared_ptr<const QRVNControlAddress>;

    QRVNControlAddress();
    explicit QRVNControlAddress(QStringList components);
    // Splits at "/" and drops empty pieces: a leading, trailing or doubled separator gives no component,
    // and no string gives no components.
    explicit QRVNControlAddress(const std::optional<QString>& string);

    static Ref addressWithString(const std::optional<QString>& string);
    static Ref addressWithComponents(QStringList components);

    const QStringList& components() const { return components_; }
    QString path() const;
    qsizetype numberOfComponents() const { return components_.size(); }
    std::optional<QString> firstComponent() const;
    // A new address without the first component; an empty address gives an empty address.
    Ref addressAfterFirstComponent() const;
    bool isEqualToAddress(const QRVNControlAddress& other) const { return path() == other.path(); }

    std::string className() const override { return "QRVNControlAddress"; }
    std::string description() const override { return path().toStdString(); }
    bool isEqual(const QRVNObject& other) const override;
    std::size_t hashValue() const override;
    QRVNObjectRef valueForKey(const std::string& key) const override;
    void setValueForKey(const std::string& key, const QRVNObjectRef& value) override;

    // Makes the class known to the archive reader; every constructor calls it, so reading works once one
    // address was made. Safe to call again and from any thread.
    static void registerForCoding();

protected:
    void copyFieldsTo(QRVNModelObject& target) const override;

private:
    QStringList components_;
};

// "/" followed by the components joined with "/".
QString addressPathFromComponents(const QStringList& components);
