#pragma once
// One entry of a popup-menu button: a title, a tag (compared by value) and whether it is selected. Items
// are shared and identified by identity inside the button. GUI thread.

#include <QString>
#include <QVariant>

#include <memory>

class QRVNPMBItem {
public:
    QRVNPMBItem(QString title, QVariant tag) : title(std::move(title)), tag(std::move(tag)) {}
    QString title;
    QVariant tag;
    bool selected = false;
};

using QRVNPMBItemPointer = std::shared_ptr<QRVNPMBItem>;
