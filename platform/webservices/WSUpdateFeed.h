#pragma once
// The update feed: which versions of the program exist, read from a document that came over the
// network and is checked before anything of it is used. The feed only informs: nothing in it is run,
// downloaded or installed; its links are only offered to the user, and only https links are kept.
//
// The document, JSON, at most 1 MB:
//   { "items": [                                  at most 1,000 items, in the publisher's order
//       { "version": "2.1b3",                     required: 1-64 characters of 0-9 A-Z a-z . + - _
//         "minimumSystemVersion": "12",           optional, same characters, at most 32 (empty: none)
//         "maximumSystemVersion": "13",           optional, as the minimum
//         "releaseNotes": "https://...",          optional: the release notes page
//         "download": "https://..." } ] }         optional: the page the user downloads from
// A document that is not such an object fails whole; an item of the wrong shape or with a bad version
// or bound is skipped (and counted); a link that is not a plain https address is dropped from its item.
// Any thread.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

struct WSUpdateItem {
    QString version;
    QString minimumSystemVersion;  // empty: no bound
    QString maximumSystemVersion;  // empty: no bound
    QUrl releaseNotes;             // empty, or https
    QUrl download;                 // empty, or https
};

class WSUpdateFeed {
public:
    static constexpr qint64 kMaxBytes = 1 << 20;
    static constexpr int kMaxItems = 1000;
    static constexpr int kMaxVersionLength = 64;
    static constexpr int kMaxBoundLength = 32;

    struct Parsed {
        std::optional<std::vector<WSUpdateItem>> items;  // none: the document was refused
        QString error;                                   // why it was refused
        int skippedItems = 0;
        int droppedLinks = 0;
    };
    static Parsed parse(const QByteArray& document);
};
