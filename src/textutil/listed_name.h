// The listed form of a file name and its split into name part and
// extension: the one rule that the display line, the sorts, the pattern
// match and the / codes of a prefix command read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A name as the list knows it: the name as it stands with a dot appended
// when it has none ("Makefile" is listed as "Makefile.", "README.TXT" and
// ".." stay), split at the first dot of that form into the name part before
// it and the extension behind it (".." has the name part "" and the
// extension "."). It reads the name where it lies, copying nothing, so the
// name must outlive it; any byte but NUL may be in it.
class ListedName {
 public:
  explicit ListedName(std::string_view name) : name_(name), dot_(name.find('.')) {}

  // The name as it stands, without the appended dot.
  std::string_view name() const { return name_; }
  // True when the listed form ends in a dot that the name itself lacks.
  bool dot_appended() const { return dot_ == std::string_view::npos; }
  // The bytes of the listed form.
  size_t size() const { return name_.size() + (dot_appended() ? 1 : 0); }

  // Before the first dot of the listed form.
  std::string_view name_part() const { return dot_appended() ? name_ : name_.substr(0, dot_); }
  // Behind the first dot of the listed form; empty for a name without one.
  std::string_view extension() const {
    return dot_appended() ? std::string_view() : name_.substr(dot_ + 1);
  }

  // The parent entry, which the display line shows as it stands.
  bool is_parent() const { return name_ == ".."; }

  // The listed form at out with its NUL, cut to out_size bytes.
  void copy_to(char* out, size_t out_size) const;
  // The listed form appended to text.
  void append_to(std::string* text) const {
    text->append(name_);
    if (dot_appended()) text->push_back('.');
  }

 private:
  std::string_view name_;
  size_t dot_;  // the first dot of the name, or npos when one is appended
};
