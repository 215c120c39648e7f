#pragma once
#include "tools/RenderJob.h"

#include <QString>

// Renders the job with the program's own signal generator, chunk by chunk, into a temporary file
// beside the output, and renames it over the output when all is written. Returns the problem in one
// line, or an empty string on success; on failure no file is left behind.
QString renderToWav(const RenderJob& job);
