/*
 * Draws the badge for an engine number; one outside 0 to 3 gets Baidu's.
 */
#include "app/ui/SearchIcons.h"

#include "icons/ui/SvgIcon.h"

QPixmap SearchEngineIcon(int engine)
{
    static const char* const files[] = { "search/360", "search/google", "search/bing", "search/baidu" };
    return SvgIconPixmap(QLatin1String(files[engine >= 0 && engine < 4 ? engine : 3]), QSize(16, 16));
}
