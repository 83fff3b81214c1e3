#include "common/Log.h"

#include "common/Product.h"

#include <cstdio>
#include <mutex>

QString FormatLogLine(const QString& message)
{
    // Messages carry text from servers and pages: a line break or terminal escape in it
    // must not forge a line of its own or act on the reader's terminal.
    QString text;
    text.reserve(message.size());
    for (const QChar c : message) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (control)
            text += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return QStringLiteral("[%1 %2]: ").arg(QString::fromUtf8(ProductId), QString::fromUtf8(ProductVersion)) + text;
}

void WriteLog(const QString& message)
{
    // Workers log too; one lock keeps their lines whole.
    static std::mutex lock;
    const QByteArray line = FormatLogLine(message).toUtf8() + '\n';
    std::lock_guard<std::mutex> guard(lock);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}
