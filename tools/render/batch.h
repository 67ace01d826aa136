// Many files in one run: outputs named after their inputs in one folder, rendered by several
// processes at once.
#pragma once

#include <string>
#include <vector>

#include "render/render_job.h"

namespace lvn::tools {

// DIR/NAME plus the format's extension for each input; an input whose name another already gives
// is reported and gets an empty output (skipped).
std::vector<std::string> batchOutputs(const Job& job, const std::vector<std::string>& inputs,
                                      const std::string& directory);

// Renders every input with a non-empty output in `jobs` processes; false when any was skipped
// or failed.
bool renderAll(const Job& job, const std::vector<std::string>& inputs,
               const std::vector<std::string>& outputs, int jobs);

}  // namespace lvn::tools
