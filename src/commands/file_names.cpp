/*
 * Derives the save command's file names from a path. It takes the name after the last separator,
 * applies the length rule to it, forces the ".xml" extension and looks for a different existing
 * file under the rewritten name. It also builds the user-facing texts from the name.
 */
#include "commands/file_names.h"

#include "base/utf8.h"
#include "platform/file_system.h"

namespace nx {

std::string_view fileNameOf(std::string_view path) {
  size_t cut = path.size();
  while (cut > 0 && !fs::isSeparator(path[cut - 1])) --cut;
  return path.substr(cut);
}

bool fileNameAccepted(std::string_view path) {
  std::string name(fileNameOf(path));
  if (size_t dot = name.find('.'); dot != std::string::npos) {
    size_t end = dot;
    // Starting at the first ".", skipCharacter steps four whole characters. Those four are erased,
    // so "ab.xml" keeps "ab" (2 characters, accepted) and "a.xml" keeps "a" (refused).
    for (int k = 0; k < 4 && end < name.size(); ++k) skipCharacter(name, end);
    name.erase(dot, end - dot);
  }
  return characterCount(name) >= 2;
}

std::string withXmlExtension(std::string_view path) {
  std::string_view name = fileNameOf(path);
  size_t dot = name.rfind('.');
  size_t nameStart = path.size() - name.size();
  if (dot == std::string_view::npos) return std::string(path) + ".xml";
  if (name.substr(dot) == ".xml") return std::string(path);
  // nameStart + dot turns the dot's position in the name into one in the path, so only the file
  // name's last extension is cut and a dot in a folder is never the cut.
  return std::string(path.substr(0, nameStart + dot)) + ".xml";
}

std::optional<std::string> otherFileReplaced(std::string_view chosen) {
  std::string_view name = fileNameOf(chosen);
  if (name.find('.') == std::string_view::npos) return std::nullopt;
  std::string target = withXmlExtension(chosen);
  if (target == chosen) return std::nullopt;
  const std::string given(chosen);
  if (fs::systemFiles().saveTargetOf(target).kind == fs::TargetKind::Missing) return std::nullopt;
  // The existence check comes first. sameFile is asked only when something already stands under
  // the new name.
  if (fs::systemFiles().sameFile(given, target)) return std::nullopt;
  return target;
}

std::string replaceQuestion(std::string_view path) {
  return std::string(fileNameOf(path)) + " already exists. Replace it?";
}

std::string statusText(std::string_view templatePath, std::string_view setPath) {
  return "Template: " + std::string(fileNameOf(templatePath)) +
         "  /  Parameter set: " + std::string(fileNameOf(setPath));
}

}  // namespace nx
