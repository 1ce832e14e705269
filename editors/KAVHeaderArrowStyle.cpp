/*
 * Narrows a tool bar's button for hidden actions to 16 pixels; every other metric comes from the
 * base style.
 */
#include "editors/KAVHeaderArrowStyle.h"

int KAVHeaderArrowStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                     const QWidget *widget) const
{
    if (metric == QStyle::PM_ToolBarExtensionExtent)
        return 16;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
