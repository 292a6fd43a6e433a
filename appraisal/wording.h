#pragma once
// The words of a recommendation, defined once for the report and the run record: the factor's
// name and, for the lines that print texts, the wording of the appraised and of the achievable
// value, read from RRSKFCT, RPRTHED and RSMOHED by the record numbers of the report.
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "appraisal/state.h"
#include "formats/records.h"

namespace appraisal {

// A text of a report text file held in place: the files' texts are 8 or 20 characters, so
// the words of a recommendation own their texts without the heap.
class WordText {
  public:
    static constexpr std::size_t capacity = 20;
    WordText() = default;
    // Made from any text, as a string is; throws std::length_error for a text longer than
    // any text file holds.
    WordText(std::string_view text) { assign(text); }
    // The same in place, with no copy made first: the words of each recommendation line are
    // read into a RecommendationWords this way.
    void assign(std::string_view text) {
        if (text.size() > capacity) throw std::length_error("a recommendation text is too long");
        // The files' texts are 8 or 20 characters: copies of those sizes are made inline. The
        // bytes past the text are zeros, as a new WordText's are.
        if (text.size() == capacity) {
            std::memcpy(bytes_.data(), text.data(), capacity);
        } else if (text.size() == 8) {
            std::memcpy(bytes_.data(), text.data(), 8);
            std::memset(bytes_.data() + 8, 0, capacity - 8);
        } else {
            bytes_.fill(0);
            if (!text.empty()) std::memcpy(bytes_.data(), text.data(), text.size());
        }
        size_ = std::uint8_t(text.size());
    }
    WordText(const char* text) : WordText(std::string_view(text)) {}
    WordText(const std::string& text) : WordText(std::string_view(text)) {}
    std::string_view view() const { return {bytes_.data(), size_}; }
    operator std::string_view() const { return view(); }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    friend bool operator==(const WordText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const WordText& t) {
        return out << t.view();
    }

  private:
    std::array<char, capacity> bytes_{};
    std::uint8_t size_ = 0;
};

struct RecommendationWords {
    float factorNo = 0;
    WordText name;      // as the line prints it: RRSKFCT's 8 characters, or SMOKING
    WordText fromText;  // 20 characters (smoking and text lines; empty for the others)
    WordText toText;
    float from = 0, to = 0;  // the appraised and the achievable value
};

// Reads a text of a report text file by record number. The view it returns need only stay
// valid until the next call; a reader that returns a std::string (which would leave a view of
// a destroyed temporary) is refused at compile time. A TextAt refers to its reader (a pointer
// and a call through it, cheaper than a std::function), so it is made for the call it is
// passed to and must not outlive the reader.
class TextAt {
  public:
    template <class Reader>
    requires std::same_as<std::invoke_result_t<const Reader&, const formats::RandomTable&, long>,
                          std::string_view>
    TextAt(const Reader& reader)
        : reader_(&reader), read_([](const void* r, const formats::RandomTable& table, long n) {
              return (*static_cast<const Reader*>(r))(table, n);
          }) {}
    std::string_view operator()(const formats::RandomTable& table, long recordNo) const {
        return read_(reader_, table, recordNo);
    }

  private:
    const void* reader_;
    std::string_view (*read_)(const void*, const formats::RandomTable&, long);
};

// The words of recommendation `factorNo` of the person (the factor number as the results hold
// it, a real). Reads the name first, then the from-text and the to-text.
RecommendationWords recommendationWords(const Storage& storage, float factorNo,
                                        const TextAt& textAt);

}  // namespace appraisal
