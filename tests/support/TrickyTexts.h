#pragma once

#include <QString>
#include <QStringList>

// Texts that break code which splices values into SQL, treats LIKE wildcards specially or
// loses characters outside ASCII: single and double quotes, "%", "_", Chinese, an emoji.
inline QStringList TrickyTexts()
{
    return {
        QStringLiteral("it's O'Brien''s page"),
        QStringLiteral("say \"hi\" -- ; DROP TABLE x"),
        QStringLiteral("100% off_sale"),
        QStringLiteral("中文标题：百度一下"),
        QStringLiteral("emoji \U0001F600 party"),
    };
}
