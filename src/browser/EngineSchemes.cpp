/*
 * Answers whether a URL scheme is one the engines display, by looking it up in a fixed set.
 */
#include "browser/EngineSchemes.h"

#include <QSet>

bool IsEngineScheme(const QString& scheme)
{
    static const QSet<QString> schemes {
        QStringLiteral("http"),        QStringLiteral("https"),       QStringLiteral("file"),
        QStringLiteral("about"),       QStringLiteral("data"),        QStringLiteral("blob"),
        QStringLiteral("javascript"),  QStringLiteral("view-source"), QStringLiteral("ftp"),
        QStringLiteral("local"),       QStringLiteral("qrc"),         QStringLiteral("chrome"),
        QStringLiteral("chrome-error"), QStringLiteral("devtools"),   QStringLiteral("filesystem"),
        QStringLiteral("ws"),          QStringLiteral("wss"),
    };
    // The set holds lower-case names without a colon, so "HTTPS" matches while "https:" and an
    // empty scheme do not.
    return schemes.contains(scheme.toLower());
}
