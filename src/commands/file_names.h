#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nx {

// The names the save command gives its file, as the user meets them.

inline constexpr std::string_view kFileNameTooShort =
    "You must enter at least more then one character for the filename";

// The file name without its folder, less the 4 characters from its first "." on, keeps at least
// 2 characters: "ab.xml" passes, "a.xml" and "a" do not.
bool fileNameAccepted(std::string_view path);

// The path with the file name's extension (from its last "." on) replaced by ".xml" unless it is
// exactly ".xml"; a name without one gets ".xml". "Set.XML" becomes "Set.xml"; folders are never
// touched.
std::string withXmlExtension(std::string_view path);

// The save of `chosen` goes to withXmlExtension(chosen). When that rewrote a real extension
// ("Line_A_v1.5" to "Line_A_v1.xml") and another file than the chosen one already stands under the
// new name, that file is returned: the user never picked it, so it is not replaced unasked.
// Nothing for a name chosen with ".xml" or without extension, or where the system takes both
// names for one file (Set.XML and Set.xml on Windows).
std::optional<std::string> otherFileReplaced(std::string_view chosen);

// "<name> already exists. Replace it?" for the file of otherFileReplaced.
std::string replaceQuestion(std::string_view path);

// The file name of `path` without its folder.
std::string_view fileNameOf(std::string_view path);

// "Template: " + template file name + "  /  Parameter set: " + set file name, both without folder.
std::string statusText(std::string_view templatePath, std::string_view setPath);

}  // namespace nx
