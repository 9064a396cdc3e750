/*
 * Keeps the active message catalogue, looks messages up in it and fills placeholders in the
 * resulting text. Writers and readers meet at one lock around the shared pointer, while a separate
 * atomic counter tells callers when earlier translations are out of date.
 */
#include "engine/translation.h"

#include <atomic>
#include <mutex>

#include "engine/mo_catalog.h"

namespace plat {

namespace {

std::mutex gCatalogLock;
std::shared_ptr<const MoCatalog> gCatalog;
std::atomic<std::uint64_t> gGeneration{1};

}  // namespace

void setActiveCatalog(std::shared_ptr<const MoCatalog> catalog) {
  std::lock_guard lock(gCatalogLock);
  // Setting the same catalogue again leaves the generation alone, so nothing is translated anew
  // for it.
  if (catalog == gCatalog) return;
  gCatalog = std::move(catalog);
  // Raised after the swap and under the lock, so whoever sees the new number and then asks for a
  // translation gets this catalogue or a later one.
  ++gGeneration;
}

// The raw pointer does not keep the catalogue alive; it holds only while the catalogue stays
// active or is owned elsewhere.
const MoCatalog* activeCatalog() {
  std::lock_guard lock(gCatalogLock);
  return gCatalog.get();
}

std::uint64_t catalogGeneration() { return gGeneration.load(); }

namespace {
// Hands out shared ownership, so a catalogue replaced on another thread survives until the lookup
// has copied its text.
std::shared_ptr<const MoCatalog> current() {
  std::lock_guard lock(gCatalogLock);
  return gCatalog;
}
}  // namespace

std::string translate(const Msg& msg) {
  if (auto c = current())
    if (auto t = c->find(msg.context, msg.id)) return std::string(*t);
  return msg.id;
}

std::string translate(const Msg& msg, std::uint64_t count) {
  if (!msg.plural) return translate(msg);
  if (auto c = current())
    if (auto t = c->findPlural(msg.context, msg.id, count)) return std::string(*t);
  // Without a translation the English rule applies: singular for exactly 1, plural for 0 and the
  // rest.
  return count == 1 ? msg.id : msg.plural;
}

std::string formatText(std::string_view text, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch != '%') {
      out += ch;
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %[N$][l|ll](d|i|u|s)
    std::size_t j = i + 1;
    // Digits count as a position only when '$' follows. "%2$s" picks the second argument; in "%2d"
    // j stays on the '2', which is no conversion, so the text is kept as written.
    std::size_t position = 0;
    std::size_t digits = j;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits - j < 3)
      position = position * 10 + std::size_t(text[digits++] - '0');
    if (digits > j && digits < text.size() && text[digits] == '$' && position > 0)
      j = digits + 1;
    else
      position = 0;
    while (j < text.size() && text[j] == 'l' && j - i < 6) ++j;
    const char conv = j < text.size() ? text[j] : '\0';
    if (conv != 'd' && conv != 'i' && conv != 'u' && conv != 's') {
      out += ch;
      ++i;
      continue;
    }
    // Positioned placeholders do not advance next: in "%2$s %s" the second one still takes the
    // first argument.
    const std::size_t index = position ? position - 1 : next++;
    if (index >= args.size()) {
      out.append(text.substr(i, j + 1 - i));
    } else if (const long long* v = std::get_if<long long>(&args[index])) {
      out += std::to_string(*v);
    } else {
      // The argument's own type decides the output, not the letter, so a string given to %d is
      // inserted as text.
      out += std::get<std::string>(args[index]);
    }
    i = j + 1;
  }
  return out;
}

}  // namespace plat
