/*
 * One function picks an argument from the command line and the other turns such text into an
 * address, trying a local file before reading it as a URL.
 */
#include "app/StartAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString StartAddressFromArgument(const QString& argument)
{
    const QString text = argument.trimmed();
    if (text.isEmpty())
        return QStringLiteral("about:blank");
    const QFileInfo file(text);
    // A relative name with a colon, such as "a:b", counts as a file only when it starts with a
    // dot; otherwise it is read as a URL.
    if (file.exists() && (QDir::isAbsolutePath(text) || text.startsWith(QLatin1Char('.')) || !text.contains(QLatin1Char(':'))))
        return QUrl::fromLocalFile(file.absoluteFilePath()).toString();
    const QUrl url = QUrl::fromUserInput(text, QDir::currentPath());
    return url.isValid() ? url.toString() : text;
}

std::optional<QString> CommandLineAddress(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        // "--" ends the switches: what follows is an address even when it looks like one.
        if (arguments[i] == QLatin1String("--"))
            return i + 1 < arguments.size() ? std::optional<QString>(arguments[i + 1]) : std::nullopt;
        if (!arguments[i].startsWith(QLatin1String("--")))
            return arguments[i];
    }
    return std::nullopt;
}
