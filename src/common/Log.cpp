#include "common/Log.h"

#include "common/Product.h"

#include <cstdio>
#include <mutex>

QString FormatLogLine(const QString& message)
{
    return QStringLiteral("[%1 %2]: %3")
        .arg(QString::fromUtf8(ProductId), QString::fromUtf8(ProductVersion), message);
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
