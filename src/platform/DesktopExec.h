#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

namespace tb {

// Turns a desktop entry's Exec value into the argument vector of the program to start, by the
// freedesktop desktop entry rules, so that launching never goes through a shell:
//   - arguments are separated by spaces and tabs; an argument may be quoted with double quotes,
//     inside which \" \` \$ and \\ stand for the character itself;
//   - field codes: %f %F %u %U (files and URLs; we pass none, so they vanish, and an argument
//     that was only such a code is dropped), %i (--icon ICON when there is an icon), %c (the
//     name), %k (the entry's location), %% (a percent sign); the deprecated %d %D %n %N %v %m
//     vanish. Any other field code makes the value invalid, as does a field code inside quotes.
// The value given is the Exec string after the general unescaping of desktop entry values.
namespace DesktopExec {

struct Context {
    QString name;      // the entry's (localized) Name, for %c
    QString icon;      // the entry's Icon, for %i
    QString location;  // the entry's path, for %k
};

// The program (first element) and its arguments; fails with a one-line reason.
[[nodiscard]] Result<QStringList> expand(const QString& exec, const Context& context);

}  // namespace DesktopExec
}  // namespace tb
