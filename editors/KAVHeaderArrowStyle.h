#pragma once

#include <QProxyStyle>

// The application style with a narrow button for a tool bar's hidden actions.
class KAVHeaderArrowStyle : public QProxyStyle
{
    Q_OBJECT
public:
    KAVHeaderArrowStyle() = default;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};
