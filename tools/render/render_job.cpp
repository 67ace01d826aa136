/*
 * Renders one file to one output format, prints what files hold, and holds the table of formats
 * that both paths share. Each format's render function takes one of two paths. When
 * RenderInput.scene is set, it draws that scene picture. Otherwise it draws the pack document that
 * renderOne loaded into the shared lvn::document() through loadAnsiText. The pack path has a fixed
 * order: load, then render, then releaseDocument. Every failure becomes a ToolError that names the
 * input. renderOne reports it on standard error and returns false, so a batch run can count it and
 * go on.
 */
#include "render/render_job.h"

#include <cctype>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "common/tool_support.h"
#include "pc/cp437.h"
#include "pc/runtime_error.h"
#include "picture/cell_export.h"
#include "picture/png/png_image.h"
#include "program/ansi/document.h"
#include "scene/document_export.h"
#include "scene/document_html.h"

namespace lvn::tools {

namespace fs = std::filesystem;

namespace {

// The document's characters alone, as UTF-8, trailing blanks cut from every row.
std::string exportDocumentText() {
  std::string out;
  const lvn::AnsiDocument& doc = lvn::document();
  // Rows are read from 1 to lastRow; a row with no cells still yields an empty line.
  for (int row = 1; row <= doc.lastRow; ++row) {
    std::string line;
    if (const auto& cells = doc.rows[static_cast<std::size_t>(row)]) {
      for (const lvn::DocumentCell& cell : cells->cells) {
        // A character of 0 counts as a blank, so trailing zero cells are trimmed like spaces.
        line += cell.character == 0 ? std::string(" ") : lvn::cp437ToUtf8(cell.character);
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Every row ends in a newline, so blank rows keep the picture's height.
    out += line + "\n";
  }
  return out;
}

// The same for scene art: glyphs past code page 437's 256 (a 512-character font) as blanks.
std::string sceneText(const lvn::CellPicture& picture) {
  std::string out;
  for (int row = 0; row < picture.rows; ++row) {
    std::string line;
    for (int column = 0; column < picture.columns; ++column) {
      // Cells are row-major: with 80 columns, row 2 column 5 is cell 2*80+5 = 165.
      const std::uint16_t glyph =
          picture
              .cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.columns) +
                     static_cast<std::size_t>(column)]
              .glyph;
      // The range check comes first, so the cast to a byte never drops bits of a 512-character
      // font's glyph.
      line += glyph == 0 || glyph > 0xFF ? std::string(" ")
                                         : lvn::cp437ToUtf8(static_cast<std::uint8_t>(glyph));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

}  // namespace

// A function-local static builds the table once, on the first call; the Format pointers handed out
// (Job.format, formatForOutput) stay valid for the whole run.
const std::vector<Format>& formats() {
  static const std::vector<Format> table = {
      {"ans",
       ".utf8.ans",
       "ANSI text for today's terminals, CP437 as UTF-8 (the default)",
       [](const RenderInput& input) {
         if (input.scene != nullptr) {
           return lvn::cellPictureAnsi(input.scene->picture, {input.trueColor});
         }
         lvn::AnsiExportOptions options;
         options.trueColor = input.trueColor;
         // Blink is shown as blinking exactly when bit 7 is not read as bright backgrounds.
         options.blinkAsBlinking = !input.brightBackgrounds;
         return lvn::exportDocumentAnsi(options);
       },
       kUsesColorDepth | kUsesBlinkChoice,
       {".ans"}},
      {"bin",
       ".bin",
       "160 bytes a row (character, attribute), as in video memory",
       [](const RenderInput& input) {
         return input.scene != nullptr ? lvn::cellPictureBin(input.scene->picture)
                                       : lvn::exportDocumentBin();
       },
       0,
       {".bin"}},
      {"html",
       ".html",
       "one self-contained web page, blinking as the VGA blinks",
       [](const RenderInput& input) {
         // input.sauce is dereferenced without a check, so every caller must set it. A non-empty
         // SAUCE title wins; otherwise the file's name is the title.
         const std::string title = *input.sauce && !(*input.sauce)->title.empty()
                                       ? (*input.sauce)->title
                                       : fs::path(input.path).filename().string();
         if (input.scene != nullptr) {
           return lvn::cellPictureHtml(input.scene->picture,
                                       {title, input.cellRaster.stretchToDos});
         }
         lvn::HtmlExportOptions options;
         options.brightBackgrounds = input.brightBackgrounds;
         options.title = title;
         return lvn::exportDocumentHtml(options);
       },
       kUsesBlinkChoice | kUsesAspect,
       {".html", ".htm"}},
      {"png",
       ".png",
       "the picture a VGA shows: cells as SAUCE asks (--as-pack: 9 x 16), blinking shown",
       [](const RenderInput& input) {
         // The shared job options are copied, so each file's blink choice never changes the Job
         // used for later files.
         lvn::DocumentPictureOptions options = *input.picture;
         options.blinkAsBlinking = !input.brightBackgrounds;
         try {
           const lvn::PngOptions png{.optimize = input.optimize};
           if (input.scene != nullptr) {
             return lvn::encodePng(lvn::cellPictureLines(input.scene->picture, input.cellRaster),
                                   png);
           }
           return lvn::encodePng(lvn::documentPictureLines(options), png);
         } catch (const std::runtime_error& error) {
           // Encoder errors are rethrown with the input's path, so renderOne reports them like
           // load failures.
           throw ToolError{input.path + ": " + error.what()};
         }
       },
       kUsesBlinkChoice | kUsesPictureOptions | kUsesAspect,
       {".png"}},
      {"txt",
       ".txt",
       "the characters alone as UTF-8 text, without colours",
       [](const RenderInput& input) {
         return input.scene != nullptr ? sceneText(input.scene->picture) : exportDocumentText();
       },
       0,
       {".txt"}},
  };
  return table;
}

const Format* formatForOutput(std::string_view path) {
  // The name is lowercased, so "OUT.PNG" asks for png too.
  std::string lower(path);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Format& format : formats()) {
    for (std::string_view ending : format.outputEndings) {
      // Something other than '/' must precede the ending. "a.png" matches png, while ".png" or
      // "dir/.png" match no format and give null.
      if (lower.size() > ending.size() && lower.ends_with(ending) &&
          lower[lower.size() - ending.size() - 1] != '/') {
        return &format;
      }
    }
  }
  return nullptr;
}

namespace {

// The viewer's gray palette and plain mode, for scene art: every colour as its gray, or every
// cell light gray on black.
void applyLook(lvn::CellPicture& picture, const lvn::DocumentPictureOptions& options) {
  // Plain runs before gray, so with both, the palette entries 7 and 0 end up grayed through the
  // palette loop below.
  if (options.plain) {
    for (lvn::PictureCell& cell : picture.cells) {
      cell.foreground = lvn::paletteColor(7);
      cell.background = lvn::paletteColor(0);
    }
  }
  if (!options.gray) return;
  auto gray = [](std::uint32_t rgb) {
    // The weights 30/59/11 add to 100. Pure red 0xFF0000 gives 255*30/100 = 76, so it becomes
    // 0x4C4C4C.
    const std::uint32_t level =
        (((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100;
    return level << 16 | level << 8 | level;
  };
  for (std::uint32_t& color : picture.palette) color = gray(color);
  for (lvn::PictureCell& cell : picture.cells) {
    for (std::uint32_t* color : {&cell.foreground, &cell.background}) {
      // Colours that refer to the palette are left alone, since the palette itself was grayed
      // above; only direct RGB values are converted here.
      if (!lvn::isPaletteColor(*color)) *color = gray(*color);
    }
  }
}

std::string renderScene(const Job& job, const std::string& input, const std::string& bytes) {
  try {
    lvn::SceneLoadOptions load;
    load.iceColors = job.bright;
    lvn::SceneFile scene = lvn::loadSceneFile(bytes, fs::path(input).filename().string(), load);
    applyLook(scene.picture, job.picture);
    // An explicit --blink or --bright wins. Otherwise SAUCE's iceColors flag decides, and a file
    // without SAUCE gets blinking.
    RenderInput renderInput{input, &scene.sauce,
                            job.bright.value_or(scene.sauce && scene.sauce->iceColors()),
                            job.trueColor, &job.picture};
    renderInput.scene = &scene;
    renderInput.optimize = job.optimize;
    renderInput.cellRaster.letterSpacing = job.picture.ninthColumn ? 0 : 8;
    // --aspect dos always stretches, sauce stretches only pictures marked legacyAspect, and square
    // never does.
    renderInput.cellRaster.stretchToDos =
        job.aspect == Aspect::kDos || (job.aspect == Aspect::kSauce && scene.picture.legacyAspect);
    renderInput.cellRaster.scale = job.picture.scale;
    return job.format->render(renderInput);
  } catch (const lvn::SceneError& error) {
    throw ToolError{input + ": " + error.what};
  } catch (const std::bad_alloc&) {
    // Allocation failure also becomes a ToolError naming the input, so one huge file fails alone
    // instead of ending the run.
    throw ToolError{input + ": out of memory"};
  }
}

}  // namespace

bool renderOne(const Job& job, const std::string& input, const std::string& output) {
  try {
    const std::string bytes = readWholeFile(input);
    if (!job.asPack) {
      // The render finishes before the write starts, so a failed render writes nothing to the
      // output.
      writeFileAtomically(output, renderScene(job, input, bytes));
      return true;
    }
    const std::optional<lvn::SauceRecord> sauce = lvn::readSauce(bytes);
    std::string rendered;
    try {
      // This fills the shared document that the format functions read. It must be released before
      // the next file loads, on success and on error alike.
      lvn::loadAnsiText(bytes);
      RenderInput renderInput{input, &sauce, job.bright.value_or(sauce && sauce->iceColors()),
                              job.trueColor, &job.picture};
      renderInput.optimize = job.optimize;
      rendered = job.format->render(renderInput);
      lvn::releaseDocument();
    } catch (const lvn::RuntimeErrorReport& report) {
      // Released before rethrowing, so a bad file leaves no document behind for the next one.
      lvn::releaseDocument();
      throw ToolError{input + ": " + report.message()};
    }
    writeFileAtomically(output, rendered);
    return true;
  } catch (const ToolError& error) {
    // Read, render and write failures all end here as one line; the caller gets false and carries
    // on.
    std::cerr << "lvn-render: " << error.what << "\n";
    return false;
  }
}

namespace {

// How the file is read as scene art: format, size, cell and font, and any stand-in.
std::string describeScene(const std::string& input, const std::string& bytes) {
  try {
    // No load options are passed here, so the description shows the loader's default reading, not
    // a job's --bright choice.
    const lvn::SceneFile scene = lvn::loadSceneFile(bytes, fs::path(input).filename().string());
    const lvn::CellPicture& picture = scene.picture;
    std::string text = "  read as " + std::string(lvn::sceneFormatName(scene.format)) + ": " +
                       std::to_string(picture.columns) + " x " + std::to_string(picture.rows) +
                       " cells of " + std::to_string(picture.letterSpacing == 9 ? 9 : 8) + " x " +
                       std::to_string(picture.glyphHeight()) + " pixels" +
                       (picture.font ? ", font " + picture.font->name : std::string()) + "\n";
    for (const std::string& note : scene.notes) text += "  note: " + note + "\n";
    return text;
  } catch (const lvn::SceneError& error) {
    // A file that is not scene art is described, not counted as a failure; status stays unchanged.
    return "  cannot be read as scene art: " + error.what + "\n";
  }
}

}  // namespace

int printInfo(const std::vector<std::string>& inputs, bool asPack) {
  int status = 0;
  for (const std::string& input : inputs) {
    try {
      const std::string bytes = readWholeFile(input);
      const std::optional<lvn::SauceRecord> sauce = lvn::readSauce(bytes);
      // A char, not a one-character string, before '+': GCC 12's -O3 -Wrestrict (bug 105329).
      std::cout << input
                << (sauce ? '\n' + lvn::describeSauce(*sauce) : std::string(": no SAUCE record\n"));
      if (!asPack) std::cout << describeScene(input, bytes);
    } catch (const ToolError& error) {
      std::cerr << "lvn-render: " << error.what << "\n";
      // One unreadable file sets the status to 1, but the loop still describes the remaining
      // inputs.
      status = 1;
    }
  }
  return status;
}

}  // namespace lvn::tools
