#pragma once

#include <string>
#include <vector>

#include "model/value_grid.h"

namespace nx::test {

// The plain messages a command shows that do not end it ("The Parameters ... does not match",
// "Tabular value False!"), kept in order for the test to read or to ignore.
class RecordingMessages : public Messages {
 public:
  void plain(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

}  // namespace nx::test
