/*
 * Keeps the arithmetic of zoom steps and their labels, without touching an engine. Callers hold
 * the step and pass it in.
 */
#include "browser/Zoom.h"

namespace {

// The floor reads 10 %, not the 0 % that 100 + 25 × s would give.
int ZoomPercent(int step)
{
    // Step -3 gives 25 and step 2 gives 150; -4 and below give 10.
    return step <= ZoomStepFloor ? 10 : 100 + 25 * step;
}

} // namespace

bool ZoomCommandApplies(int step, ZoomCommand command)
{
    return command != ZoomCommand::Out || step > ZoomStepFloor;
}

int ZoomStepAfter(int step, ZoomCommand command)
{
    switch (command) {
    case ZoomCommand::In:
        return step + 1;
    case ZoomCommand::Out:
        return ZoomCommandApplies(step, command) ? step - 1 : step;
    case ZoomCommand::Reset:
        return 0;
    }
    return step;
}

QString ZoomMenuCaption(int step)
{
    if (step == 0)
        return QString::fromUtf8("页面缩放");
    // The second "%" has no digit after it, so arg() leaves it as text.
    return QString::fromUtf8("页面缩放(%1%)").arg(ZoomPercent(step));
}

QString ZoomStatusLabel(int step)
{
    return QStringLiteral("%1%").arg(ZoomPercent(step));
}
