#include "render/batch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <set>

namespace lvn::tools {

namespace {

namespace fs = std::filesystem;

// Renders inputs[i] for every i with i % jobs == worker; false when any failed.
bool renderShare(const Job& job, const std::vector<std::string>& inputs,
                 const std::vector<std::string>& outputs, int jobs, int worker) {
  bool allDone = true;
  for (std::size_t i = static_cast<std::size_t>(worker); i < inputs.size();
       i += static_cast<std::size_t>(jobs)) {
    if (outputs[i].empty()) {
      allDone = false;
      continue;
    }
    allDone = renderOne(job, inputs[i], outputs[i]) && allDone;
  }
  return allDone;
}

}  // namespace

// The document store is one per process, so parallel work runs in child processes.
bool renderAll(const Job& job, const std::vector<std::string>& inputs,
               const std::vector<std::string>& outputs, int jobs) {
  if (jobs <= 1 || inputs.size() <= 1) return renderShare(job, inputs, outputs, 1, 0);
  std::cout.flush();
  std::cerr.flush();
  std::vector<pid_t> children;
  bool allDone = true;
  for (int worker = 0; worker < jobs; ++worker) {
    const pid_t child = fork();
    if (child == 0) _exit(renderShare(job, inputs, outputs, jobs, worker) ? 0 : 1);
    if (child < 0) {
      // No more processes: this one does the share itself.
      allDone = renderShare(job, inputs, outputs, jobs, worker) && allDone;
    } else {
      children.push_back(child);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    allDone = allDone && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return allDone;
}

std::vector<std::string> batchOutputs(const Job& job, const std::vector<std::string>& inputs,
                                      const std::string& directory) {
  // Outputs are named after their inputs; two inputs of one name would overwrite each other.
  std::vector<std::string> outputs;
  std::set<std::string> taken;
  for (const std::string& input : inputs) {
    const std::string name = fs::path(input).stem().string() + std::string(job.format->extension);
    const std::string path = (fs::path(directory) / name).string();
    if (!taken.insert(name).second) {
      std::cerr << "lvn-render: skipping " << input << ": another input also gives " << path
                << "\n";
      outputs.emplace_back();
      continue;
    }
    outputs.push_back(path);
  }
  return outputs;
}

}  // namespace lvn::tools
