#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plat {

class Node;
class Scene;

// Object templates by name. Screen templates are registered as "UIScreens/<screen name>".
// A template is code that builds a fresh copy; the caller names the copy.
class Resources {
 public:
  using Builder = std::function<Node*(Scene&, Node* parent)>;

  // A second registration under the same name replaces the first.
  void registerTemplate(std::string name, Builder build);
  // nullptr, with an error line, for an unknown name.
  Node* instantiate(const std::string& name, Scene& scene, Node* parent) const;
  bool has(const std::string& name) const;
  // Sorted.
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Builder, std::less<>> templates_;
};

}  // namespace plat
