#pragma once
// An immutable set of class names that a model record may name, with the subset that names classes known to
// the class registry. The shared set is what every record read checks against; replacing it is safe while
// other threads read archives (each read works on the set it took at the start of a check).

#include <memory>
#include <optional>
#include <set>
#include <string>

class QRVNModelAllowedSet {
public:
    explicit QRVNModelAllowedSet(const std::set<std::string>& names = {});

    static std::shared_ptr<const QRVNModelAllowedSet> set() { return std::make_shared<QRVNModelAllowedSet>(); }
    static std::shared_ptr<const QRVNModelAllowedSet> setWithClassesNamed(const std::set<std::string>& names)
    {
        return std::make_shared<QRVNModelAllowedSet>(names);
    }
    std::shared_ptr<const QRVNModelAllowedSet> setByAddingSet(const QRVNModelAllowedSet& other) const;
    // The receiver itself when the name is absent.
    std::shared_ptr<const QRVNModelAllowedSet> setByAddingClassNamed(const std::optional<std::string>& name) const;

    const std::set<std::string>& classNames() const { return classNames_; }
    const std::set<std::string>& classes() const { return classes_; }
    // True when the class is one of the set's classes or derives from one of them.
    bool allowsClassNamed(const std::string& className) const;

    // The set every model record is checked against: model, feature, interface and foundation classes.
    static std::shared_ptr<const QRVNModelAllowedSet> sharedSet();
    static void addClassToSharedSetWithName(const std::string& name);

private:
    std::set<std::string> classNames_;
    std::set<std::string> classes_;
};
