#pragma once
// Which update of a feed to offer: items the running system supports (their optional minimum and maximum
// system versions), on the beta channel only versions marked "b", "a" or "rc", and of those the newest by
// the version comparator (an equal version keeps the earlier item). It only chooses and reports: nothing
// here downloads or installs. Any thread.

#include <QString>

#include <optional>
#include <vector>

class VexelUpdateChooser {
public:
    struct Item {
        QString version;
        QString minimumSystemVersion;  // empty: no bound
        QString maximumSystemVersion;  // empty: no bound
    };

    // The comparator: <0 when a is older than b, 0 when the same, >0 when newer. Digit runs compare as
    // numbers, other runs as text; a release ("2.1") is newer than its prereleases ("2.1b3", "2.1rc1").
    static int compareVersions(const QString& a, const QString& b);
    static bool versionIsOnBetaChannel(const QString& version);
    static bool hostSupportsItem(const Item& item, const QString& systemVersion);
    static std::optional<Item> bestValidItem(const std::vector<Item>& feed, bool betaChannel, const QString& systemVersion);
    // The same choice as the item's place in the feed.
    static std::optional<std::size_t> bestValidIndex(const std::vector<Item>& feed, bool betaChannel, const QString& systemVersion);
};
