/*
 * Turns the bytes of an update feed into a list of items, without touching the network itself.
 * Faults are handled at three levels: one in the document as a whole gives an error and no items,
 * one in an item's version or bounds skips that item, and one in a link drops just the link. The
 * last two are counted in the result, so a caller can tell a short feed from a damaged one.
 */
#include "platform/webservices/WSUpdateFeed.h"

#include "platform/webservices/WSHttps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isVersionText(const QString& text, int maxLength) {
    // Letters are compared by ASCII range, so those of other scripts fail: "2.1.0-beta_3" passes,
    // "2.1 beta" does not because of the space.
    if (text.isEmpty() || text.size() > maxLength) return false;
    for (QChar c : text) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('.') || c == QLatin1Char('+') ||
                             c == QLatin1Char('-') || c == QLatin1Char('_');
        if (!allowed) return false;
    }
    return true;
}

// An optional bound: absent or empty reads as none; anything else must be version text.
bool readBound(const QJsonObject& item, const char* key, QString* out) {
    const QJsonValue value = item.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return true;
    // A bound of the wrong kind, such as the number 12 instead of "12", fails the item. Reading it
    // as none would widen the range of systems the item claims.
    if (!value.isString()) return false;
    const QString text = value.toString();
    if (text.isEmpty()) return true;
    if (!isVersionText(text, WSUpdateFeed::kMaxBoundLength)) return false;
    *out = text;
    return true;
}

// An optional link: kept only when it is a plain https address.
QUrl readLink(const QJsonObject& item, const char* key, int* dropped) {
    const QJsonValue value = item.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return {};
    // A value that is no string or is longer than 2048 characters becomes an empty QUrl, which
    // isAllowed() refuses, so every bad link is counted in one place. An empty string is counted
    // as dropped too, unlike an empty bound.
    const QUrl url = value.isString() && value.toString().size() <= 2048 ? QUrl(value.toString(), QUrl::StrictMode) : QUrl();
    if (!WSHttps::isAllowed(url)) {
        ++*dropped;
        return {};
    }
    return url;
}

}  // namespace

WSUpdateFeed::Parsed WSUpdateFeed::parse(const QByteArray& document) {
    Parsed parsed;
    // Tested before parsing, so an oversized document costs no JSON work.
    if (document.size() > kMaxBytes) {
        parsed.error = QStringLiteral("the update feed is larger than %1 bytes").arg(kMaxBytes);
        return parsed;
    }
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError) {
        parsed.error = QStringLiteral("the update feed is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return parsed;
    }
    // A missing "items" reads as undefined, which is no array, so it ends here as well. An empty
    // array passes and gives an empty list without an error.
    if (!json.isObject() || !json.object().value(QLatin1String("items")).isArray()) {
        parsed.error = QStringLiteral("the update feed holds no list of items");
        return parsed;
    }
    const QJsonArray items = json.object().value(QLatin1String("items")).toArray();
    if (items.size() > kMaxItems) {
        parsed.error = QStringLiteral("the update feed lists more than %1 items").arg(kMaxItems);
        return parsed;
    }
    std::vector<WSUpdateItem> out;
    for (const QJsonValue& value : items) {
        if (!value.isObject()) {
            ++parsed.skippedItems;
            continue;
        }
        const QJsonObject item = value.toObject();
        WSUpdateItem read;
        const QJsonValue version = item.value(QLatin1String("version"));
        // readBound() may already have filled one bound when the other fails; that does no harm,
        // as `read` is thrown away with the skipped item.
        if (!version.isString() || !isVersionText(version.toString(), kMaxVersionLength) ||
            !readBound(item, "minimumSystemVersion", &read.minimumSystemVersion) ||
            !readBound(item, "maximumSystemVersion", &read.maximumSystemVersion)) {
            ++parsed.skippedItems;
            continue;
        }
        read.version = version.toString();
        // Links are read after the item has passed, so an item with a bad version and two bad
        // links adds 1 to skippedItems and nothing to droppedLinks.
        read.releaseNotes = readLink(item, "releaseNotes", &parsed.droppedLinks);
        read.download = readLink(item, "download", &parsed.droppedLinks);
        out.push_back(std::move(read));
    }
    parsed.items = std::move(out);
    return parsed;
}
