/*
 * Stores the first and the latest opening day as text and counts the days between the latest two.
 * The first instance to awake becomes the shared one, and its start runs the update.
 */
#include "persistence/date_time_manager.h"

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ref.h"
#include "engine/scene.h"

namespace varnel {

namespace {
plat::Ref<DateTimeManager> g_instance;
}

DateTimeManager* DateTimeManager::instance() { return g_instance.get(); }

void DateTimeManager::awake() {
  if (g_instance) {
    // Only this copy goes: it may share its object with the other managers.
    scene().destroyComponent(this);
    return;
  }
  g_instance = ref<DateTimeManager>();
}

void DateTimeManager::onDestroy() {
  // A duplicate is destroyed too, and must not clear the reference to the instance that stays.
  if (g_instance.get() == this) g_instance.reset();
}

void DateTimeManager::start() { UpdateDateData(); }

void DateTimeManager::UpdateDateData() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  plat::PrefStore& prefs = engine->prefs();
  const auto today = plat::DateText::today();
  const std::string todayText = plat::DateText::format(today);
  if (prefs.getString("firstOpenedDate", "").empty()) prefs.setString("firstOpenedDate", todayText);
  // Read before today's date replaces it below. Stored two days ago it gives 2; with nothing
  // stored the default is today, giving 0.
  const std::string last = prefs.getString("lastOpenedDate", todayText);
  lastOpenedDays = 0;
  if (auto date = plat::DateText::parse(last))
    lastOpenedDays = plat::DateText::daysBetween(*date, today);
  else
    plat::Log::error("lastOpenedDate '" + last + "' is not a date; counted as today");
  prefs.setString("lastOpenedDate", todayText);
  prefs.save();
}

}  // namespace varnel
