#pragma once

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON object of text members written compactly, members in ascending order of their
// names, no spaces; quotes, backslashes and "/" are escaped with a backslash, control
// characters as \uXXXX (or their short forms), everything else (Chinese included) as it is.
// The service and the updater read exactly this form.
QString CompactSortedJsonObject(QList<QPair<QString, QString>> members);

// A JSON value read as a truth value: null or absent false, a boolean itself, a number true
// when not zero, a text true when not empty, an object or an array true.
bool JsonTruth(const QJsonValue& value);
