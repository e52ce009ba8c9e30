#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The path of the field a settings visitor is at: its containers' names and list indexes joined
// by "." below the root element ("CFG_AI.AI.0.NAME").
class CSettingsPath {
  public:
    void Push(std::string_view name) { names_.emplace_back(name); }
    void Pop() { names_.pop_back(); }
    bool AtRoot() const { return names_.empty(); }
    std::string_view Innermost() const {
        return names_.empty() ? std::string_view() : std::string_view(names_.back());
    }

    std::string Of(std::string_view field) const {
        std::string path;
        // The first name is the root element's, which paths leave out.
        for (size_t i = 1; i < names_.size(); ++i) {
            path += names_[i];
            path += '.';
        }
        return path + std::string(field);
    }

  private:
    std::vector<std::string> names_;
};

// The path of a field named by its config.xml elements below the root ("CFG_AI/AI0/ALARM/
// ZONE1/LEVEL/U" gives "CFG_AI.AI.0.ALARM.ZONE.1.LEVEL.U"): a numbered list entry is its list's
// base name and its index. No other element name ends in a digit.
std::string PathOfElements(std::string_view elements);

}  // namespace vantrel
