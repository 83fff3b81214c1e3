/*
 * Turns the command line into a silent flag and a folder; the two may come in either order, and
 * arguments after the second are ignored.
 */
#include "setup/SetupArguments.h"

#include "common/Paths.h"

namespace {

bool IsSilentSwitch(const QString& argument)
{
    return argument.toLower() == QLatin1String("s");
}

// "D:\" and the like are too short to be a folder of their own.
bool IsFolder(const QString& argument)
{
    return argument.size() > 3;
}

} // namespace

TSetupArguments ParseSetupArguments(const QStringList& arguments)
{
    TSetupArguments result;
    if (arguments.size() >= 2) {
        const QString& first = arguments[0];
        const QString& second = arguments[1];
        // Next to a silent switch the other argument is taken as the folder whatever its length;
        // IsFolder is asked only when no switch is given.
        if (IsSilentSwitch(first)) {
            result.Silent = true;
            result.Folder = second;
        } else if (IsSilentSwitch(second)) {
            result.Silent = true;
            result.Folder = first;
        } else if (IsFolder(first)) {
            result.Folder = first;
        } else if (IsFolder(second)) {
            result.Folder = second;
        }
    } else if (arguments.size() == 1) {
        if (IsSilentSwitch(arguments[0]))
            result.Silent = true;
        else if (IsFolder(arguments[0]))
            result.Folder = arguments[0];
    }
    result.Folder = WithSlash(result.Folder);
    return result;
}
