#pragma once
// The command line of pelmora-render, read into a RenderJob or a one-line refusal.
#include "tools/RenderJob.h"

#include <QString>
#include <QStringList>

#include <optional>

struct RenderCommand {
    bool help = false;            // --help: print helpText() and do nothing else
    QString error;                // non-empty: the problem with the command line, in one line
    std::optional<RenderJob> job; // set when the command line is valid and not --help
};

// `arguments` includes the program name first, as QCoreApplication::arguments() gives it.
RenderCommand parseRenderCommand(const QStringList& arguments);

QString helpText();
