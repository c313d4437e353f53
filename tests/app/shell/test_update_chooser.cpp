// Choosing the update to offer: the beta marks, the system-version bounds and the newest candidate.
#include "app/shell/VexelUpdateChooser.h"

#include <gtest/gtest.h>

namespace {

using Item = VexelUpdateChooser::Item;

TEST(UpdateChooser, versionsCompareByTheirParts) {
    struct Case {
        const char *a, *b;
        int order;
    };
    // Parts compare as numbers: "2.10" is above "2.9", which text order would reverse. A marked
    // version is below the plain one, b below rc, and an additional part makes a version newer.
    // The result is exactly -1, 0 or 1.
    for (const Case& c : {Case{"2.0", "2.1", -1}, Case{"2.10", "2.9", 1}, Case{"2.1", "2.1", 0}, Case{"2.1b3", "2.1rc1", -1},
                          Case{"2.1rc1", "2.1", -1}, Case{"2.1b3", "2.1b10", -1}, Case{"2.1.1", "2.1", 1}, Case{"10.13.0", "10.9.5", 1}})
        EXPECT_EQ(VexelUpdateChooser::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(UpdateChooser, theBetaChannelOffersOnlyMarkedVersionsAndTheNewest) {
    const std::vector<Item> feed = {{"2.0", "", ""}, {"2.1b3", "", ""}, {"2.1rc1", "", ""}};
    // The flag selects the beta channel. It drops "2.0" for having no mark, then "2.1rc1" wins
    // over "2.1b3".
    const auto best = VexelUpdateChooser::bestValidItem(feed, true, "12.0.0");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->version, "2.1rc1");
    // There is no falling back to a stable version: the result is empty.
    EXPECT_FALSE(VexelUpdateChooser::bestValidItem({{"2.0", "", ""}, {"2.1", "", ""}}, true, "12.0.0")) << "only unmarked versions";
    EXPECT_EQ(VexelUpdateChooser::bestValidItem(feed, false, "12.0.0")->version, "2.1rc1") << "the stable channel takes every version";
    // An equal version keeps the earlier item.
    const auto same = VexelUpdateChooser::bestValidItem({{"2.1b1", "9", ""}, {"2.1b1", "", ""}}, true, "12.0.0");
    // The two items differ only in their minimum system version, which 12.0.0 meets in both, so
    // "9" tells which one was returned.
    ASSERT_TRUE(same);
    EXPECT_EQ(same->minimumSystemVersion, "9");
}

TEST(UpdateChooser, systemVersionBounds) {
    struct Case {
        Item item;
        bool supported;
    };
    // An empty bound sets no limit, and a maximum equal to the host's version still passes. Bounds
    // compare as versions: as text, "9" would sort above "12.0.0" and refuse the last item.
    for (const Case& c : {Case{{"1", "", ""}, true}, Case{{"1", "10.12", ""}, true}, Case{{"1", "12.1", ""}, false},
                          Case{{"1", "", "11.0"}, false}, Case{{"1", "", "12.0.0"}, true}, Case{{"1", "9", "13"}, true}})
        EXPECT_EQ(VexelUpdateChooser::hostSupportsItem(c.item, "12.0.0"), c.supported)
            << c.item.minimumSystemVersion.toStdString() << "-" << c.item.maximumSystemVersion.toStdString();
}

}  // namespace
