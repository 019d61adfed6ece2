#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace nx {

// Every error of the core carries the exact text the user is shown. A command ends where its error
// arises; the front ends catch it at their edge (the default error box, or stderr and status 2).
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "''%s'' ist kein gültiger Integer-Wert": a text the integer text conversion rejects.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// A file that cannot be read or is not well-formed XML: reason, "Zeile: " line, source excerpt.
// The parts are kept apart as well, so that a window can lay them out without parsing the text.
class XmlLoadError : public Error {
 public:
  XmlLoadError(std::string text, std::string reason, int64_t line, std::string excerpt)
      : Error(std::move(text)),
        reason_(std::move(reason)),
        line_(line),
        excerpt_(std::move(excerpt)) {}

  const std::string& reason() const { return reason_; }
  int64_t line() const { return line_; }
  const std::string& excerpt() const { return excerpt_; }

 private:
  std::string reason_;
  int64_t line_;
  std::string excerpt_;
};

// An element read as text that holds anything but one text node, or a node that cannot hold the
// element asked of it.
class ElementAccessError : public Error {
 public:
  using Error::Error;
};

// "Listenindex überschreitet das Maximum (%d)": a child position outside the list.
class ListIndexError : public Error {
 public:
  using Error::Error;
};

// A file that cannot be created, written or replaced.
class FileError : public Error {
 public:
  using Error::Error;
};

// The text as the default error box shows it: a full stop is appended when the last character's
// code is greater than that of "." (so "Wert" gains one, "...)." and "" do not).
std::string withFullStop(std::string text);

// The text of the default error box for `e`. A load error that quotes a source line ends with its
// line number, so that the full stop the box adds can never be read as part of the quoted line;
// every other error is withFullStop(e.what()).
std::string errorBoxText(const std::exception& e);

}  // namespace nx
