#pragma once
// What the table tools found wrong, one message per problem in the form "file:line: what", so
// that an editor can jump to the place.
#include <string>
#include <vector>

namespace tabletools {

class Problems {
  public:
    // `line` 0 names the whole file ("file: what").
    void add(const std::string& path, int line, const std::string& what);
    bool empty() const { return messages_.empty(); }
    const std::vector<std::string>& messages() const { return messages_; }

  private:
    std::vector<std::string> messages_;
};

}  // namespace tabletools
