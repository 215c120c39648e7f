// pelmora-render: writes the program's tones into a WAV file.
#include "tools/RenderOptions.h"
#include "tools/RenderToWav.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// Reports a problem on stderr and gives the exit status 2 for main to return.
int refuse(const QString& problem) {
    std::fprintf(stderr, "pelmora-render: %s\n", problem.toLocal8Bit().constData());
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // arguments() needs the application object built above.
    const RenderCommand command = parseRenderCommand(QCoreApplication::arguments());
    // Text to print ends the run with status 0 before the job is looked at.
    if (!command.print.isEmpty()) {
        std::fputs(command.print.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!command.job) return refuse(command.error);
    const QString problem = renderToWav(*command.job);
    return problem.isEmpty() ? 0 : refuse(problem);
}
