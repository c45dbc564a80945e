// The words of a command line, read one option at a time.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kelvaro {

class OptionWords {
  public:
    explicit OptionWords(const std::vector<std::string>& words) : words_(words) {}

    bool done() const { return next_ == words_.size(); }

    // The next word: an option, or a free argument.
    const std::string& take() { return words_[next_++]; }

    // The value that follows an option; std::invalid_argument when there is none.
    const std::string& valueOf(const std::string& option) {
        if (done()) {
            throw std::invalid_argument(option + " needs a value");
        }
        return take();
    }

  private:
    const std::vector<std::string>& words_;
    std::size_t next_ = 0;
};

}  // namespace kelvaro
