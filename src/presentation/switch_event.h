#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace varnel {

// A multicast notification with one bool. Handlers added while it is raised
// hear the next raise; handlers removed while it is raised are skipped.
class SwitchEvent {
 public:
  using Handler = std::function<void(bool)>;

  // Returns an id for remove().
  int add(Handler h) {
    entries_.push_back({next_, std::move(h)});
    return next_++;
  }
  void remove(int id) {
    for (auto& e : entries_)
      if (e.id == id) e.id = 0;
    std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
  }
  void raise(bool value) {
    std::vector<int> ids;
    for (const Entry& e : entries_) ids.push_back(e.id);
    for (int id : ids)
      for (const Entry& e : entries_)
        if (e.id == id) {
          Handler h = e.fn;  // the handler may remove itself
          h(value);
          break;
        }
  }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    int id;
    Handler fn;
  };
  std::vector<Entry> entries_;
  int next_ = 1;
};

}  // namespace varnel
