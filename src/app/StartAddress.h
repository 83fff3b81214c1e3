#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The address to open for the program's command-line argument: a blank argument is
// "about:blank", an existing local file its file address, anything else what a user would
// mean by typing it (text that is no address still gives a tab with that text).
QString StartAddressFromArgument(const QString& argument);

// The first argument that is not an engine or Qt switch ("--..."), when there is one.
std::optional<QString> CommandLineAddress(const QStringList& arguments);
