/*
 * Parses a plain-text key script into steps and plays them back one key or one frame at a time,
 * saving pictures of the screen where the script asks. parseScript expands the shorthand verbs
 * (tap, hold, type) into press, wait and release steps, each tagged with its script line for error
 * messages. makeHeadlessFrontEnd reads the file, parses it and makes shot paths absolute before
 * handing the steps to ScriptedFrontEnd. Each pump call runs any shots at once but returns after a
 * single key step or a single frame of a wait, so input and time stay interleaved with the
 * machine. PNG shots go through the writer stored by setPngShotWriter, which both saveShot and
 * pump read.
 */
#include "frontends/headless/headless_frontend.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "pc/cp437.h"
#include "pc/keys.h"

namespace lvn {
namespace {

// Null until setPngShotWriter is called; while it is null, saveShot and pump throw runtime_error
// for .png shots that reach them.
PngWriter pngShotWriter = nullptr;

// Also drops a trailing '\r', so a script with CRLF line ends parses the same as one with LF.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Every parse error leaves through here as std::invalid_argument; makeHeadlessFrontEnd catches
// exactly that type and adds the script path.
[[noreturn]] void fail(int line, const std::string& message) {
  throw std::invalid_argument("line " + std::to_string(line) + ": " + message);
}

// Only a whole non-negative decimal is accepted: "12" gives 12, while "12x", "-1", "" or a value
// too big for int all fail.
int parseFrames(std::string_view text, int line) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    fail(line, "expected a number of frames, found \"" + std::string(text) + "\"");
  }
  return value;
}

KeyEvent parseKey(std::string_view name, int line) {
  auto key = keyForName(name);
  if (!key) fail(line, "unknown key \"" + std::string(name) + "\"");
  return *key;
}

// A tap of 1 frame keeps the key down for exactly one frame tick: the wait costs one pump call
// that ticks, and the next call finishes it and moves on to the release.
void addTap(std::vector<ScriptStep>& steps, KeyEvent key, int frames, int line) {
  key.pressed = true;
  steps.push_back({ScriptStep::Kind::press, 0, key, {}, line});
  steps.push_back({ScriptStep::Kind::wait, frames, {}, {}, line});
  key.pressed = false;
  steps.push_back({ScriptStep::Kind::release, 0, key, {}, line});
}

}  // namespace

std::vector<ScriptStep> parseScript(std::string_view text) {
  std::vector<ScriptStep> steps;
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // npos means the last line had no newline and the loop ends after it; a trailing newline
    // leaves text empty, so no extra line is counted.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // '#' starts a comment at the start of a line or after a blank, so "type a#b" still types it.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line = line.substr(0, i);
        break;
      }
    }
    std::string_view rest = line;
    std::size_t space = rest.find_first_of(" \t");
    // The verb is everything before the first blank; rest is the trimmed remainder, empty when the
    // line holds one word.
    std::string_view verb = trim(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : trim(rest.substr(space + 1));
    // Blank and comment-only lines are skipped, but they were already counted, so later error
    // messages keep the right line numbers.
    if (verb.empty()) continue;
    if (verb == "wait") {
      steps.push_back({ScriptStep::Kind::wait, parseFrames(rest, lineNumber), {}, {}, lineNumber});
    } else if (verb == "press" || verb == "release") {
      KeyEvent key = parseKey(rest, lineNumber);
      key.pressed = verb == "press";
      steps.push_back({key.pressed ? ScriptStep::Kind::press : ScriptStep::Kind::release,
                       0,
                       key,
                       {},
                       lineNumber});
    } else if (verb == "tap") {
      addTap(steps, parseKey(rest, lineNumber), 1, lineNumber);
    } else if (verb == "hold") {
      // The frame count is the last word and everything before it, trimmed, is the key name: "hold
      // a 10" holds a for 10 frames.
      std::size_t split = rest.find_last_of(" \t");
      if (split == std::string_view::npos)
        fail(lineNumber, "hold needs a key and a number of frames");
      addTap(steps, parseKey(trim(rest.substr(0, split)), lineNumber),
             parseFrames(trim(rest.substr(split + 1)), lineNumber), lineNumber);
    } else if (verb == "type") {
      // rest is already trimmed, so blanks at either end of the text are not typed; each character
      // becomes its own one-frame tap, and one character keyForCharacter cannot map fails the
      // whole script.
      for (char c : rest) {
        auto key = keyForCharacter(c);
        if (!key) fail(lineNumber, std::string("cannot type the character '") + c + "'");
        addTap(steps, *key, 1, lineNumber);
      }
    } else if (verb == "shot") {
      if (rest.empty()) fail(lineNumber, "shot needs a file name");
      std::string path(rest);
      // Checked while parsing so a bad name fails before the program starts rather than at the
      // shot.
      if (!path.ends_with(".txt") && !path.ends_with(".bin") && !path.ends_with(".png")) {
        fail(lineNumber, "shot files end in .txt, .bin or .png");
      }
      steps.push_back({ScriptStep::Kind::shot, 0, {}, path, lineNumber});
    } else {
      fail(lineNumber, "unknown step \"" + std::string(verb) + "\"");
    }
  }
  return steps;
}

std::string screenAsText(const Machine& m) {
  std::string text;
  // Only a size hint: a CP437 glyph can take more than two UTF-8 bytes, and the string grows if it
  // must.
  text.reserve(kVideoMemorySize * 2);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      text += cp437ToUtf8(m.videoMemory[static_cast<std::size_t>(videoOffset(column, row))]);
    }
    text += '\n';
  }
  return text;
}

void setPngShotWriter(PngWriter writer) {
  pngShotWriter = writer;
}

// A .png shot rasterizes the machine's video state; .txt writes screenAsText, and any other name
// gets the raw video memory bytes.
void saveShot(const Machine& m, const std::string& path) {
  if (path.ends_with(".png")) {
    if (pngShotWriter == nullptr) throw std::runtime_error(path + ": no PNG support here");
    pngShotWriter(rasterizeFrame(videoFrameFromMachine(m)), path);
    return;
  }
  const std::string bytes =
      path.ends_with(".txt")
          ? screenAsText(m)
          : std::string(reinterpret_cast<const char*>(m.videoMemory.data()), kVideoMemorySize);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error(path + ": " + std::strerror(errno));
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // errno is saved right after the write, before fclose can change it; the close's errno is used
  // only when the write had succeeded, so the first failure is the one reported.
  int error = errno;
  // A full disk often shows only when the buffer is flushed at the close.
  if (std::fclose(file) != 0) {
    if (written) error = errno;
    written = false;
  }
  if (!written) {
    // A failed shot leaves no partial file behind.
    std::remove(path.c_str());
    throw std::runtime_error(path + ": " + std::strerror(error));
  }
}

// The deadline is unused: time passes only through wait steps, one frame per call.
void ScriptedFrontEnd::pump(std::optional<TimePoint>) {
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_];
    switch (step.kind) {
      case ScriptStep::Kind::shot:
        // When a scene view with a nonzero width exists, the PNG is taken from its pixels for the
        // current blink phase; every other case, including .png without a view, goes to saveShot.
        if (const SceneView* view = sceneView();
            view != nullptr && view->width > 0 && step.path.ends_with(".png")) {
          if (pngShotWriter == nullptr)
            throw std::runtime_error("cannot write " + step.path + ": no PNG support");
          pngShotWriter(
              RgbImage{view->width, view->height, view->pixelsAt(blinkPhaseVisible(machine()))},
              step.path);
        } else {
          saveShot(machine(), step.path);
        }
        ++next_;
        continue;
      case ScriptStep::Kind::press:
      case ScriptStep::Kind::release:
        // Returning after one key keeps a press and its release out of the same pump call.
        keyboardControllerInput(step.key);
        ++next_;
        return;
      case ScriptStep::Kind::wait:
        // -1 marks a wait not yet started; starting loads the count, so wait 0 passes with no
        // frame, and wait 2 ticks on two calls and moves on during the third.
        if (framesLeftInWait_ < 0) framesLeftInWait_ = step.frames;
        if (framesLeftInWait_ == 0) {
          framesLeftInWait_ = -1;
          ++next_;
          continue;
        }
        --framesLeftInWait_;
        frameTick();
        return;
    }
  }
  // Also reached straight after a trailing shot, since shots do not return; running out of steps
  // ends the run with ProgramClosed.
  throw ProgramClosed{"the script ended while the program was still running"};
}

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd(const std::string& scriptPath) {
  // Binary mode hands the bytes over unchanged; trim removes any '\r' later.
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the script " + scriptPath);
  std::stringstream text;
  text << in.rdbuf();
  try {
    auto steps = parseScript(text.str());
    // Shots land where the script was started, even if the program changes directory.
    for (auto& step : steps) {
      if (step.kind == ScriptStep::Kind::shot) step.path = std::filesystem::absolute(step.path);
    }
    return std::make_unique<ScriptedFrontEnd>(std::move(steps));
  } catch (const std::invalid_argument& error) {
    throw std::runtime_error(scriptPath + ": " + error.what());
  }
}

}  // namespace lvn
