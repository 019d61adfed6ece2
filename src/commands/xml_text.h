#pragma once

#include <string_view>

namespace nx {

// What XML 1.0 can hold, for texts and names a parameter set stores.

// Every character is one XML allows (no control character but tab and line ends) and the bytes
// are UTF-8.
bool isXmlText(std::string_view text);

// A name XML allows for an element.
bool isXmlName(std::string_view name);

// isXmlText, and no carriage return: readers turn one into a line feed, so such a text would not
// come back as stored.
bool isStorable(std::string_view text);

}  // namespace nx
