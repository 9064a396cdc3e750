/*
 * Keeps builder functions in a map keyed by name and runs the requested one against the given
 * scene and parent.
 */
#include "engine/resources.h"

#include "engine/log.h"

namespace plat {

void Resources::registerTemplate(std::string name, Builder build) {
  templates_.insert_or_assign(std::move(name), std::move(build));
}

Node* Resources::instantiate(const std::string& name, Scene& scene, Node* parent) const {
  auto it = templates_.find(name);
  // An entry holding an empty std::function is treated like an unknown name, since calling it
  // would throw; has() looks at the key alone.
  if (it == templates_.end() || !it->second) {
    Log::error("Resources: no template named \"" + name + "\"");
    return nullptr;
  }
  Node* made = it->second(scene, parent);
  if (!made) Log::error("Resources: template \"" + name + "\" built nothing");
  return made;
}

bool Resources::has(const std::string& name) const { return templates_.count(name) != 0; }

std::vector<std::string> Resources::names() const {
  std::vector<std::string> out;
  out.reserve(templates_.size());
  for (auto& [name, build] : templates_) out.push_back(name);
  return out;
}

}  // namespace plat
