#pragma once
// The command line of pelmora-render: the shared tone options and the output file, read into a
// RenderJob or a one-line refusal.
#include "tools/RenderJob.h"

#include <QString>
#include <QStringList>

#include <optional>

struct RenderCommand {
    QString print;                // --help, --version: the text to print, and nothing else to do
    QString error;                // non-empty: the problem with the command line, in one line
    std::optional<RenderJob> job; // set when the command line is valid and asks for a file
};

// `arguments` includes the program name first, as QCoreApplication::arguments() gives it.
RenderCommand parseRenderCommand(const QStringList& arguments);
