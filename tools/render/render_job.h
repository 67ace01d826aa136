// One render: the table of output formats and what a run asked for, and the steps that load a
// file and write it out in one format.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/cell_raster.h"
#include "scene/document_picture.h"
#include "scene/sauce.h"
#include "scene/scene_file.h"

namespace lvn::tools {

// What every format may use besides the loaded document.
struct RenderInput {
  std::string path;
  const std::optional<lvn::SauceRecord>* sauce;
  bool brightBackgrounds;  // bit 7 as bright backgrounds rather than blinking
  bool trueColor;
  const lvn::DocumentPictureOptions* picture;  // png
  const lvn::SceneFile* scene = nullptr;       // the file read as scene art; null: as the pack
  lvn::CellRasterOptions cellRaster{};         // png of scene art (html: its stretch)
  bool optimize = false;                       // png: smallest files, slowest
};

// The choices a format makes use of; asking for one it ignores is a usage error.
enum FormatUses : unsigned {
  kUsesColorDepth = 1,      // --colors
  kUsesBlinkChoice = 2,     // --blink, --bright
  kUsesPictureOptions = 4,  // --palette, --plain, --no-ninth-column, --scale
  kUsesAspect = 8           // --aspect
};

struct Format {
  std::string_view name;
  std::string_view extension;  // of batch outputs, beside the input's own name
  std::string_view help;
  std::function<std::string(const RenderInput&)> render;
  unsigned uses = 0;                            // FormatUses
  std::vector<std::string_view> outputEndings;  // an -o name ending so asks for this format
};

const std::vector<Format>& formats();
// The format an output file's name asks for (.png, .html, ...), or none.
const Format* formatForOutput(std::string_view path);

// How a picture drawn for tall DOS pixels is shown.
enum class Aspect { kSauce, kDos, kSquare };

struct Job {
  const Format* format = nullptr;
  bool asPack = false;  // read files as the pack's viewer does, not as scene art
  Aspect aspect = Aspect::kSauce;
  std::optional<bool> bright;  // set by --blink or --bright
  bool trueColor = true;
  lvn::DocumentPictureOptions picture;
  bool optimize = false;  // --optimize
};

// Renders one file; a failure is reported on standard error and gives false.
bool renderOne(const Job& job, const std::string& input, const std::string& output);

// Prints each file's SAUCE record and how it is read; 1 when any file could not be read.
int printInfo(const std::vector<std::string>& inputs, bool asPack = false);

}  // namespace lvn::tools
