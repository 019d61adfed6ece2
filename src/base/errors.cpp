/*
 * Builds the error box texts; a load error that has an excerpt is laid out from its parts.
 */
#include "base/errors.h"

namespace nx {

std::string withFullStop(std::string text) {
  // The byte is read unsigned, so a trailing non-ASCII UTF-8 byte also gains a full stop.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string errorBoxText(const std::exception& e) {
  const auto* load = dynamic_cast<const XmlLoadError*>(&e);
  if (load == nullptr || load->excerpt().empty()) return withFullStop(e.what());
  return load->reason() + "\n" + load->excerpt() + "\nZeile: " + std::to_string(load->line()) + ".";
}

}  // namespace nx
