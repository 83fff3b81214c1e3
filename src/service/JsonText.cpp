/*
 * Writes sorted, compact JSON by hand and reads JSON values as truth values. Both names and values
 * pass through Quoted.
 */
#include "service/JsonText.h"

#include <algorithm>

namespace {

QString Quoted(const QString& text)
{
    QString out;
    // The extra 2 is for the surrounding quotes; escapes may still make the text grow.
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '/': out += QLatin1String("\\/"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace

QString CompactSortedJsonObject(QList<QPair<QString, QString>> members)
{
    // Names compare by character code, so capitals come before small letters. Members with equal
    // names keep the order they were given in.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out = QStringLiteral("{");
    for (int i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += Quoted(members.at(i).first) + QLatin1Char(':') + Quoted(members.at(i).second);
    }
    out += QLatin1Char('}');
    return out;
}

bool JsonTruth(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double: return value.toDouble() != 0.0;
    // The content is not interpreted: the texts "0" and "false" count as true.
    case QJsonValue::String: return !value.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object: return true;
    default: return false;
    }
}
