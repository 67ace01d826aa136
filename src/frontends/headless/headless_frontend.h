// Runs the program without a screen, from a key script on the virtual clock, and saves shots
// of the screen. Used by `lvn --script FILE` and by the tests.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/frontend.h"
#include "picture/raster/text_raster.h"

namespace lvn {

struct ScriptStep {
  enum class Kind { wait, press, release, shot };
  Kind kind = Kind::wait;
  int frames = 0;    // wait
  KeyEvent key;      // press, release
  std::string path;  // shot
  int line = 0;      // where it stands in the script, for messages
};

// Parses the script language: wait N, press KEY, release KEY, tap KEY, hold KEY N, type TEXT,
// shot FILE; '#' starts a comment. Throws std::invalid_argument naming the line on a bad step.
std::vector<ScriptStep> parseScript(std::string_view text);

// The screen as text: 25 rows of 80 glyphs as UTF-8, each ended by a newline.
std::string screenAsText(const Machine& m);
// Writes a shot; the format follows the extension: .txt (screenAsText), .bin (the 4000 bytes
// of video memory) or .png (the picture a window would show at that frame, 720 x 400). Throws
// std::runtime_error when it cannot be written.
void saveShot(const Machine& m, const std::string& path);
// The PNG writer the .png shots use; programs that offer them set it (it needs libpng).
using PngWriter = void (*)(const RgbImage& image, const std::string& path);
void setPngShotWriter(PngWriter writer);

class ScriptedFrontEnd : public FrontEnd {
 public:
  explicit ScriptedFrontEnd(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
  void present(const Machine&) override {}
  // Runs shots until the next step that takes time or input: a key goes to the keyboard
  // controller, a frame of a wait passes. Throws ProgramClosed once the script is used up.
  void pump(std::optional<TimePoint> deadline) override;
  bool usesVirtualClock() const override { return true; }
  bool finished() const { return next_ >= steps_.size(); }

 private:
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  int framesLeftInWait_ = -1;
};

// Reads and parses the script file; throws std::runtime_error with a clear message.
std::unique_ptr<FrontEnd> makeHeadlessFrontEnd(const std::string& scriptPath);

}  // namespace lvn
