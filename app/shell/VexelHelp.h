#pragma once
// Where the Help items lead. The guide is the address set under "GuideAddress" when there is one, else
// the guide the program ships (guide/index.html of its resources); the menu's "Vexel Guide", the toolbar's
// help button and the snapshot pad's "Read how to do that" all open it, the pad at its section on
// snapshots. "Interface Overview" opens the PDF the program ships; "Contact Support" the address set under
// "SupportContact" (a "mailto:" address). An empty URL means the item has nowhere to go: it is shown
// disabled. Everything opens with the desktop's URL handler (QDesktopServices). GUI thread.
#include <QString>
#include <QUrl>

class VexelHelp {
public:
    static constexpr const char* kGuideAddressKey = "GuideAddress";
    static constexpr const char* kSupportContactKey = "SupportContact";
    // The guide's section on saving snapshots and morphing between them on the pad.
    static constexpr const char* kSnapshotSection = "saving-patch-variations-to-the-snapshots-pad";

    static QUrl guideURL();
    // The guide at one of its sections (an anchor of the page).
    static QUrl guideSectionURL(const QString& section);
    static QUrl interfaceOverviewURL();
    static QUrl supportURL();
    // Hands the URL to the desktop; false for an empty URL or when the desktop refused it.
    static bool open(const QUrl& url);
    // The snapshot pad's help link follows the guide from now on.
    static void installSnapshotPadHelp();
};
